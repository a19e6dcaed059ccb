// Maps that arrive calibrated by their own files land where their positions say: a known
// point of each, found on the drawn view, within one display pixel of its position at three
// scales; a sheet turned by 10° and calibrated with four points, and a Mercator chart over 20°
// of latitude.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include "bmp_picture.h"
#include "fitted_model.h"
#include "removed_at_exit.h"
#include "view_fixture.h"

namespace tavlo_test {
namespace {

struct Found {
    double x = 0, y = 0;
    int count = 0;
};

class MapPlacement : public ViewFixture {
protected:
    tavlo::MapEntry* loadOnly(const std::string& path) {
        EXPECT_EQ(loadPicture(path), 0);
        EXPECT_TRUE(settle());
        const std::vector<tavlo::MapEntry*> all = maps();
        return all.size() == 1 ? all[0] : nullptr;
    }
    // Puts the world point at the view's centre with the zoom and draws.
    void showAt(double lon, double lat, double degreesPerDisplayPixel) {
        {
            tavlo::ViewLock lock(*state());
            tavlo::ViewFrame& f = state()->frame;
            f.zoom = static_cast<std::int64_t>(degreesPerDisplayPixel * degree);
            f.originX = lonUnits(lon) / f.zoom - viewWidth / 2;
            f.originY = latUnits(lat) / f.zoom - viewHeight / 2;
        }
        drawAll();
    }
    // The display position of a world point: (world / zoom - origin), continuous.
    void expectedAt(double lon, double lat, double* x, double* y) {
        tavlo::ViewLock lock(*state());
        const tavlo::ViewFrame& f = state()->frame;
        *x = static_cast<double>(lonUnits(lon)) / f.zoom - f.originX;
        *y = static_cast<double>(latUnits(lat)) / f.zoom - f.originY;
    }
    // The centre of the pixels that match, display pixel (x, y) counted as the point x + 0.5.
    Found centreOf(const std::function<bool(Rgb)>& match, int x0 = 0, int y0 = 0,
                   int x1 = viewWidth - 1, int y1 = viewHeight - 1) {
        Found found;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                if (!match(rgbOf(pixel(x, y)))) continue;
                found.x += x + 0.5;
                found.y += y + 0.5;
                ++found.count;
            }
        }
        if (found.count > 0) {
            found.x /= found.count;
            found.y /= found.count;
        }
        return found;
    }
};

bool red(Rgb c) { return c.r > 200 && c.g < 60 && c.b < 60; }

// WGS 84 Mercator northing of a latitude, metres.
double mercatorNorthing(double latitude) {
    const double a = 6378137.0, f = 1 / 298.257223563;
    const double e = std::sqrt(f * (2 - f));
    const double phi = latitude * M_PI / 180;
    const double s = e * std::sin(phi);
    return a * std::log(std::tan(M_PI / 4 + phi / 2) * std::pow((1 - s) / (1 + s), e / 2));
}

// The latitude at a continuous picture row of a Mercator chart from north to south over
// height rows, by halving.
double latitudeOfMercatorRow(double row, double north, double south, int height) {
    const double top = mercatorNorthing(north), bottom = mercatorNorthing(south);
    double s = south, n = north;
    for (int i = 0; i < 60; ++i) {
        const double middle = (s + n) / 2;
        ((top - mercatorNorthing(middle)) / (top - bottom) * height > row ? s : n) = middle;
    }
    return (s + n) / 2;
}

TEST_F(MapPlacement, turnedSheetCalibratedWithFourPointsLandsWhereItsMarkSays) {
    tavlo::MapEntry* entry = loadOnly(dataPath("turned.png"));
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(listLen(entry->samples), 4) << "calibrated from turned.map";
    const georef::PictureModel* model = nullptr;
    {
        tavlo::ViewLock lock(*state());
        model = tavlo::fittedModel(*entry);
    }
    ASSERT_NE(model, nullptr);
    EXPECT_LE(model->rmsPixels(), 1.0);
    EXPECT_EQ(model->residuals().size(), 4u);

    // The red mark's centre is the sheet's pixel (210.5, 70.5): 10° + 2.105°, 50° - 0.705°.
    const double lon = 12.105, lat = 49.295;
    // A picture pixel over 2, 1 and 0.5 display pixels.
    for (double perDisplayPixel : {0.005, 0.01, 0.02}) {
        showAt(lon, lat, perDisplayPixel);
        double ex = 0, ey = 0;
        expectedAt(lon, lat, &ex, &ey);
        const Found mark = centreOf(red);
        ASSERT_GT(mark.count, 0) << perDisplayPixel;
        EXPECT_NEAR(mark.x, ex, 1.0) << perDisplayPixel;
        EXPECT_NEAR(mark.y, ey, 1.0) << perDisplayPixel;
    }
    // The dark mark, far from the red one, at the sheet's pixel (42.5, 152.5).
    const double lon2 = 10.425, lat2 = 48.475;
    showAt(lon2, lat2, 0.01);
    double ex = 0, ey = 0;
    expectedAt(lon2, lat2, &ex, &ey);
    const Found dark = centreOf([](Rgb c) { return c.r < 60 && c.g < 60 && c.b < 60; });
    ASSERT_GT(dark.count, 0);
    EXPECT_NEAR(dark.x, ex, 1.0);
    EXPECT_NEAR(dark.y, ey, 1.0);
}

// Over the turned sheet's top edge, where the sheet fills the view's rectangle but not the
// view: the view is white wherever the model puts no part of the sheet (the map lays the
// ground itself there), and a frame drawn again at the same place is the same.
TEST_F(MapPlacement, turnedSheetOverTheWholeViewLeavesTheRestWhite) {
    tavlo::MapEntry* entry = loadOnly(dataPath("turned.png"));
    ASSERT_NE(entry, nullptr);
    const georef::PictureModel* model = nullptr;
    {
        tavlo::ViewLock lock(*state());
        model = tavlo::fittedModel(*entry);
    }
    ASSERT_NE(model, nullptr);
    const double width = static_cast<double>(entry->picture->size.scalars.wide[0]);
    const double height = static_cast<double>(entry->picture->size.scalars.wide[1]);
    double x = 0, y = 0;
    ASSERT_TRUE(model->worldOfPicture(width / 2, 0, &x, &y));
    showAt(x / degree, -y / degree, 0.0005);
    georef::WorldBounds bounds{};
    ASSERT_TRUE(model->bounds(width, height, &bounds));
    tavlo::ViewFrame f;
    {
        tavlo::ViewLock lock(*state());
        f = state()->frame;
    }
    ASSERT_LE(bounds.x0, f.originX * f.zoom);
    ASSERT_LE(bounds.y0, f.originY * f.zoom);
    ASSERT_GE(bounds.x1, (f.originX + viewWidth) * f.zoom);
    ASSERT_GE(bounds.y1, (f.originY + viewHeight) * f.zoom);

    std::vector<PlatformColour> first(viewWidth * viewHeight);
    int off = 0;
    for (int dy = 0; dy < viewHeight; ++dy) {
        for (int dx = 0; dx < viewWidth; ++dx) {
            first[dy * viewWidth + dx] = pixel(dx, dy);
            double u = 0, v = 0;
            ASSERT_TRUE(model->pictureOfWorld(static_cast<double>((dx + f.originX) * f.zoom),
                                              static_cast<double>((dy + f.originY) * f.zoom), &u,
                                              &v));
            // Beyond a display pixel (about a fifth of a picture pixel here) of the sheet.
            if (u > -0.5 && v > -0.5 && u < width + 0.5 && v < height + 0.5) continue;
            ++off;
            ASSERT_EQ(pixel(dx, dy) & 0xFFFFFF, 0xFFFFFFu) << dx << "," << dy;
        }
    }
    EXPECT_GT(off, viewWidth * viewHeight / 20);
    drawAll();
    for (int dy = 0; dy < viewHeight; ++dy)
        for (int dx = 0; dx < viewWidth; ++dx)
            ASSERT_EQ(pixel(dx, dy), first[dy * viewWidth + dx]) << dx << "," << dy;
}

TEST_F(MapPlacement, mercatorChartOverTwentyDegreesPutsEachParallelInItsPlace) {
    // A chart of 0°E to 10°E, 60°N to 40°N, 400 x 600 pixels, rows even in Mercator northing,
    // with a black row at every even parallel.
    const std::string folder = orvik_test::folderRemovedAtExit("mercator-chart");
    ASSERT_FALSE(folder.empty());
    const int width = 400, height = 600;
    const double top = mercatorNorthing(60), bottom = mercatorNorthing(40);
    const auto rowOf = [&](double latitude) {
        return (top - mercatorNorthing(latitude)) / (top - bottom) * height;
    };
    std::vector<int> parallelRows(height, 0);
    for (int latitude = 42; latitude <= 58; latitude += 2)
        parallelRows[static_cast<int>(std::floor(rowOf(latitude)))] = latitude;
    orvik_test::writeBmp(folder + "/chart.bmp", width, height, 0xE0,
                         [&](int, int y, unsigned char* bgr) {
                             // File rows run bottom up.
                             if (parallelRows[height - 1 - y] != 0) bgr[0] = bgr[1] = bgr[2] = 0;
                         });
    std::ofstream(folder + "/chart.map")
        << "Map Data File Version 2.2\r\nchart\r\nchart.bmp\r\n1 ,Map Code,\r\n"
           "WGS 84,WGS 84,   0.0000,   0.0000,WGS 84\r\nReserved 1\r\nReserved 2\r\n"
           "Magnetic Variation,,,E\r\n"
           "Map Projection,Mercator,PolyCal,No,AutoCalOnly,No,BSBUseWPX,No\r\n"
           "Point01,xy,    0,    0,in, deg,  60, 0,N,   0, 0,E, grid, , , ,N\r\n"
           "Point02,xy,  400,    0,in, deg,  60, 0,N,  10, 0,E, grid, , , ,N\r\n"
           "Point03,xy,  400,  600,in, deg,  40, 0,N,  10, 0,E, grid, , , ,N\r\n"
           "Point04,xy,    0,  600,in, deg,  40, 0,N,   0, 0,E, grid, , , ,N\r\n"
           "Projection Setup,,,,,,,,,,\r\n";
    tavlo::MapEntry* entry = loadOnly(folder + "/chart.bmp");
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(listLen(entry->samples), 4);
    // The projection came with the map from the Database: drawing reads no file for it.
    ASSERT_TRUE(std::filesystem::remove(folder + "/chart.map"));

    const auto latitudeOfRow = [&](double row) {
        return latitudeOfMercatorRow(row, 60, 40, height);
    };
    int checked = 0;
    for (int latitude = 44; latitude <= 56; latitude += 4) {
        // A linear model between the corners would put this parallel this many rows away.
        const double linearRow = (60.0 - latitude) / 20 * height;
        EXPECT_GT(std::fabs(linearRow - rowOf(latitude)), 10) << latitude;
        // The drawn row is the picture row the parallel falls in: its centre's latitude.
        const double drawn = latitudeOfRow(std::floor(rowOf(latitude)) + 0.5);
        // Picture rows over about 2, 1 and 0.5 display pixels (0.025° of longitude a column).
        for (double perDisplayPixel : {0.0125, 0.025, 0.05}) {
            showAt(5, drawn, perDisplayPixel);
            double ex = 0, ey = 0;
            expectedAt(5, drawn, &ex, &ey);
            const Found row =
                centreOf([](Rgb c) { return c.r < 40 && c.g < 40 && c.b < 40; }, viewWidth / 2 - 20,
                         static_cast<int>(ey) - 12, viewWidth / 2 + 20, static_cast<int>(ey) + 12);
            ASSERT_GT(row.count, 0) << latitude << " at " << perDisplayPixel;
            EXPECT_NEAR(row.y, ey, 1.0) << latitude << " at " << perDisplayPixel;
            ++checked;
        }
    }
    EXPECT_EQ(checked, 12);
}

struct OwnGeoreferencing {
    const char* name;
    const char* picture;
    double lon, lat;           // the red mark's centre
    double perDisplayPixel[3]; // degrees a display pixel
};

class PictureWithOwnGeoreferencing : public MapPlacement,
                                     public testing::WithParamInterface<OwnGeoreferencing> {};

TEST_P(PictureWithOwnGeoreferencing, landsWhereItsMarkSays) {
    const OwnGeoreferencing& c = GetParam();
    tavlo::MapEntry* entry =
        loadOnly(ORVIK_SOURCE_DIR "/tests/data/maps/" + std::string(c.picture));
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(listLen(entry->samples), 4) << "calibrated by the picture's own georeferencing";
    for (double perDisplayPixel : c.perDisplayPixel) {
        showAt(c.lon, c.lat, perDisplayPixel);
        double ex = 0, ey = 0;
        expectedAt(c.lon, c.lat, &ex, &ey);
        const Found mark = centreOf(red);
        ASSERT_GT(mark.count, 0) << perDisplayPixel;
        EXPECT_NEAR(mark.x, ex, 1.0) << perDisplayPixel;
        EXPECT_NEAR(mark.y, ey, 1.0) << perDisplayPixel;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, PictureWithOwnGeoreferencing,
    testing::Values(
        // gdaltransform -t_srs EPSG:4326 puts the mark's centre (150.5, 50.5) there.
        OwnGeoreferencing{"utmGeoTiff",
                          "utm-sheet.tif",
                          14.6523080934702,
                          50.3243299333581,
                          {0.002, 0.005, 0.01}},
        // The chart's mark: columns 99 to 101 (of 160 over 8°), rows 131 to 133.
        OwnGeoreferencing{"mercatorChart",
                          "kap/mercator-chart.kap",
                          100.5 / 160 * 8,
                          latitudeOfMercatorRow(132.5, 60, 40, 240),
                          {0.025, 0.05, 0.1}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tavlo_test
