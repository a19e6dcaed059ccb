// The georeferencing inside GeoTIFF pictures and charts: WGS 84 corners as they are, projected
// corners turned into degrees with the projection kept, and pictures without any.
#include <gtest/gtest.h>

#include <cmath>

#include "georef/picture_model.h"
#include "georef/raster_georeferencing.h"

namespace {

// Reads sample pictures whose positions are known and compares the ties with them. A picture in
// WGS 84 degrees gives two ties and no projection; projected ones give four ties in degrees and
// keep their projection, which the UTM test then hands to PictureModel to go from a world position
// back to a pixel.
const std::string data = ORVIK_SOURCE_DIR "/tests/data/maps/";

TEST(RasterGeoreferencing, wgs84GeoTiffGivesItsCornersAndNoProjection) {
    georef::Calibration c;
    georef::Problem problem;
    ASSERT_EQ(georef::readRasterGeoreferencing(data + "srtm-tile.tif", 135, 135, &c, &problem),
              georef::Found::calibration)
        << problem.text();
    EXPECT_TRUE(c.projection.empty());
    // Two opposite corners are enough for a picture in degrees; the second lies at the full width
    // of 135, the outer edge of the last pixel.
    ASSERT_EQ(c.ties.size(), 2u);
    EXPECT_DOUBLE_EQ(c.ties[0].longitude, 0);
    EXPECT_DOUBLE_EQ(c.ties[0].latitude, 90);
    EXPECT_DOUBLE_EQ(c.ties[1].pictureX, 135);
    EXPECT_NEAR(c.ties[1].longitude, 180, 1e-9);
    EXPECT_NEAR(c.ties[1].latitude, -90, 1e-9);
}

TEST(RasterGeoreferencing, utmGeoTiffKeepsItsProjectionAndPlacesItsMark) {
    georef::Calibration c;
    georef::Problem problem;
    ASSERT_EQ(georef::readRasterGeoreferencing(data + "utm-sheet.tif", 200, 200, &c, &problem),
              georef::Found::calibration)
        << problem.text();
    EXPECT_FALSE(c.projection.empty());
    ASSERT_EQ(c.ties.size(), 4u);
    // gdaltransform -t_srs EPSG:4326 of the corner: 13.5886612296265°E, 50.5433795547429°N.
    EXPECT_NEAR(c.ties[0].longitude, 13.5886612296265, 1e-9);
    EXPECT_NEAR(c.ties[0].latitude, 50.5433795547429, 1e-9);
    // The model made of the ties puts the mark where gdaltransform does.
    std::vector<georef::WorldSample> samples;
    // Converts as sampleOfTie does for the world position, with latitude negated, but leaves the
    // picture positions unrounded.
    for (const georef::Tie& t : c.ties)
        samples.push_back({t.pictureX, t.pictureY,
                           std::llround(t.longitude * georef::worldUnitsPerDegree),
                           std::llround(-t.latitude * georef::worldUnitsPerDegree)});
    std::string message;
    const auto model = georef::PictureModel::make(samples, c.projection, &message);
    ASSERT_NE(model, nullptr) << message;
    // The four corners match the picture exactly in the UTM plane, not in degrees, so an error
    // this small needs the projection passed along with the samples.
    EXPECT_LT(model->rmsPixels(), 1e-6);
    double u = 0, v = 0;
    ASSERT_TRUE(model->pictureOfWorld(14.6523080934702 * georef::worldUnitsPerDegree,
                                      -50.3243299333581 * georef::worldUnitsPerDegree, &u, &v));
    // Positions count from the outer corner of the first pixel, so 150.5 and 50.5 are the centre
    // of column 150, row 50.
    EXPECT_NEAR(u, 150.5, 1e-6);
    EXPECT_NEAR(v, 50.5, 1e-6);
}

TEST(RasterGeoreferencing, chartIsReadAsMercator) {
    georef::Calibration c;
    georef::Problem problem;
    ASSERT_EQ(
        georef::readRasterGeoreferencing(data + "kap/mercator-chart.kap", 160, 240, &c, &problem),
        georef::Found::calibration)
        << problem.text();
    // The projection is kept as WKT, which spells out the method's name.
    EXPECT_NE(c.projection.find("Mercator"), std::string::npos) << c.projection;
    ASSERT_EQ(c.ties.size(), 4u);
    EXPECT_NEAR(c.ties[3].longitude, 8, 1e-6);
    EXPECT_NEAR(c.ties[3].latitude, 40, 1e-6);
}

TEST(RasterGeoreferencing, picturesWithoutAnyGiveNothing) {
    georef::Calibration c;
    georef::Problem problem;
    // Neither driver takes a PNG, and the missing file below cannot be opened; both count as
    // nothing rather than as a problem.
    EXPECT_EQ(georef::readRasterGeoreferencing(data + "small_world.png", 400, 200, &c, &problem),
              georef::Found::nothing);
    EXPECT_EQ(georef::readRasterGeoreferencing(data + "no-such.tif", 400, 200, &c, &problem),
              georef::Found::nothing);
    // The extension is compared without regard to case, and a dot in a folder's name does not
    // count.
    EXPECT_TRUE(georef::carriesGeoreferencing("/a/B.TIFF"));
    EXPECT_TRUE(georef::carriesGeoreferencing("chart.Kap"));
    EXPECT_FALSE(georef::carriesGeoreferencing("/a.kap/chart"));
}

} // namespace
