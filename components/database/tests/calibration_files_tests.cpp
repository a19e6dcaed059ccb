// Maps that arrive calibrated by the files beside their pictures, maps of three or more
// samples, and stored profiles that keep their own samples.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/inotify.h>
#include <unistd.h>

#include "database_fixture.h"
#include "orvik/config_keys.h"
#include "kalmo/geometry.h"

namespace database_tests {
namespace {

// Checks through a running Database how maps get their calibration: from a file beside the
// picture, from a chart, from samples stored in a profile or from samples changed by hand. Most
// tests put files in the scratch folder, load a picture or restore a profile text, and then read
// the map payload that a "database:/map" query serves. They compare sample counts, the picture
// rectangle and the scale factor, and some save the profile again to see what it keeps. World
// coordinates are integers with y growing southwards, so edges() converts them to degrees and
// flips y.
constexpr double degree = static_cast<double>(geometryWorldUnitsPerDegree);
const std::string data = ORVIK_SOURCE_DIR "/tests/data/maps/";

// Reads the first count scalars: 2 for a point, a size or a scale factor, 4 for a rectangle.
std::vector<std::int64_t> scalarsOf(const GeometryObject* object, int count) {
    std::vector<std::int64_t> out;
    for (int i = 0; i < count; ++i) out.push_back(geometryGetScalar(object, i));
    return out;
}

class CalibrationFiles : public DatabaseTest {
protected:
    // The fixture's own setup has to come first; each test then begins with a started Database.
    void SetUp() override {
        DatabaseTest::SetUp();
        startDatabase();
    }
    // The picture with a copy of the fixture beside it under the given name; loaded.
    KalmoWord loadBeside(const std::string& picture, int w, int h, const std::string& fixture,
                         const std::string& name) {
        // Copied before the load, because the file beside the picture is looked up while the
        // picture loads. copy_file throws if the name is already there.
        std::filesystem::copy_file(data + fixture, scratch + "/" + name);
        return loadPicture(picture, w, h);
    }
    // Null unless the table holds exactly one map, which the tests assert on. The first call adds
    // a user and later calls reuse it, so users[0] exists afterwards.
    MapPayload* onlyMap(KalmoWord* item = nullptr) {
        TestUser& user = users.empty() ? addUser() : *users[0];
        const Opened opened = user.open("database:/map");
        if (opened.items.size() != 1) return nullptr;
        if (item != nullptr) *item = opened.items[0];
        return static_cast<MapPayload*>(user.access(opened.items[0]).data);
    }
    std::string configText(orvik::ConfigKey key) {
        const auto* text = reinterpret_cast<const char*>(standIn->getConfig(database, key));
        // A key that was not set reads as "", the same as an empty text.
        return text != nullptr ? text : "";
    }
    // The picture rectangle in degrees: west, north (negated south-positive y), east, south.
    std::vector<double> edges(MapPayload* map) {
        // The rectangle's scalars come as left, top, right, bottom. A top of -90 degrees in world
        // units becomes north 90.
        const auto r = scalarsOf(&map->picture->pictureRectangle.header, 4);
        return {r[0] / degree, -r[1] / degree, r[2] / degree, -r[3] / degree};
    }
};

// Loads two pictures one after the other and then checks both maps, so the second load must not
// disturb the first map's calibration.
TEST_F(CalibrationFiles, worldFileGivesTheEdgesOfTheCollection) {
    struct Case {
        const char* fixture;
        const char* name;
        int w, h;
        double west, north, east, south;
    };
    for (const Case& c : {Case{"small_world.pgw", "world.pgw", 400, 200, -180, 90, 180, -90},
                          Case{"Miriam.A2012270.2050.2km.jgw", "miriam.jgw", 750, 975, -120.6766,
                               30.7669, -106.321045231, 13.230148451125}}) {
        // The picture takes the world file's name up to the first dot, "world.pgw" giving
        // "world.bmp", since the two are matched by base name.
        const std::string picture = std::string(c.name).substr(0, std::string(c.name).find('.'));
        ASSERT_EQ(loadBeside(picture + ".bmp", c.w, c.h, c.fixture, c.name), 0);
        // Read after each load, because the value describes the latest one.
        EXPECT_EQ(configText(orvik::config::databaseCalibrationFile), scratch + "/" + c.name);
        EXPECT_EQ(configText(orvik::config::databaseCalibrationProblems), "");
    }
    TestUser& user = addUser();
    const Opened opened = user.open("database:/map");
    ASSERT_EQ(opened.count, 2);
    const Case expected[] = {
        {"", "", 400, 200, -180, 90, 180, -90},
        {"", "", 750, 975, -120.6766, 30.7669, -106.321045231, 13.230148451125}};
    for (int i = 0; i < 2; ++i) {
        auto* map = static_cast<MapPayload*>(user.access(opened.items[i]).data);
        ASSERT_NE(map, nullptr);
        // North up: two samples, today's arithmetic.
        EXPECT_EQ(listLen(map->calibrationSamples), 2);
        const std::vector<double> e = edges(map);
        // Degrees per column: 360 / 400 = 0.9 for the world map, about 0.0191 for the other. The
        // edges may be off by a hundredth of that, 0.009 degrees in the first case.
        const double pixel = (expected[i].east - expected[i].west) / expected[i].w;
        EXPECT_NEAR(e[0], expected[i].west, pixel / 100);
        EXPECT_NEAR(e[1], expected[i].north, pixel / 100);
        EXPECT_NEAR(e[2], expected[i].east, pixel / 100);
        EXPECT_NEAR(e[3], expected[i].south, pixel / 100);
    }
}

// The fixture writes its numbers with a decimal comma. The load itself still succeeds; the problem
// text names the file, the line and the offending word.
TEST_F(CalibrationFiles, refusedFileIsNamedAndTheMapHasTheDefaultCalibration) {
    ASSERT_EQ(loadBeside("canada.bmp", 400, 400, "test.wld", "canada.wld"), 0);
    EXPECT_EQ(configText(orvik::config::databaseCalibrationFile), "");
    EXPECT_EQ(configText(orvik::config::databaseCalibrationProblems),
              scratch + "/canada.wld, line 2: \"-0,01\" is not a number\n");
    MapPayload* map = onlyMap();
    ASSERT_NE(map, nullptr);
    const std::int64_t d = standIn->degreesPerPixel();
    ASSERT_EQ(listLen(map->calibrationSamples), 2);
    // The default is 100000 * d world units a pixel. The second sample sits on the last pixel,
    // 399, while the rectangle below reaches the far edge of that pixel, 400.
    EXPECT_EQ(scalarsOf(&sampleAt(map, 1)->worldPoint.header, 2),
              (std::vector<std::int64_t>{399 * 100000 * d, 399 * 100000 * d}));
    EXPECT_EQ(scalarsOf(&map->picture->pictureRectangle.header, 4),
              (std::vector<std::int64_t>{0, 0, 400 * 100000 * d, 400 * 100000 * d}));
    // The next load starts without the old problem.
    ASSERT_EQ(loadPicture("plain.bmp", 10, 10), 0);
    EXPECT_EQ(configText(orvik::config::databaseCalibrationProblems), "");
}

TEST_F(CalibrationFiles, rotatedWorldFileGivesFourSamplesThatTheProfileKeeps) {
    // 0.01° a pixel, turned by about 5.7°: x grows 0.001° a row, y 0.001° a column.
    std::ofstream(scratch + "/turned.wld") << "0.01\n0.001\n0.001\n-0.01\n10.0055\n49.9955\n";
    // A world file gives the centre of the first pixel, here (10.0055, 49.9955). Half a column and
    // half a row back is the corner: 10.0055 - 0.005 - 0.0005 = 10 and 49.9955 - 0.0005 + 0.005 =
    // 50.
    ASSERT_EQ(loadPicture("turned.bmp", 200, 100), 0);
    MapPayload* map = onlyMap();
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(listLen(map->calibrationSamples), 4);
    // Corners: (0,0) -> (10, 50), (200,0) -> (12, 50.2), (0,100) -> (10.1, 49), (200,100) ->
    // (12.1, 49.2): the rectangle around them.
    const std::vector<double> e = edges(map);
    EXPECT_NEAR(e[0], 10, 1e-9);
    EXPECT_NEAR(e[1], 50.2, 1e-9);
    EXPECT_NEAR(e[2], 12.1, 1e-9);
    EXPECT_NEAR(e[3], 49, 1e-9);
    // World units per column and row, about 0.01005°.
    const auto f = scalarsOf(&map->picture->scaleFactor.header, 2);
    EXPECT_NEAR(f[0] / degree, std::hypot(0.01, 0.001), 1e-12);
    EXPECT_NEAR(f[1] / degree, std::hypot(0.01, 0.001), 1e-12);

    // Copied out before the restart, so the comparison at the end does not depend on the old map
    // pointer.
    const auto rectangle = scalarsOf(&map->picture->pictureRectangle.header, 4);
    std::string saved;
    ASSERT_EQ(saveDirect(saved), 0);
    // With the world file gone, the four samples after the restart can come only from the saved
    // text.
    std::filesystem::remove(scratch + "/turned.wld");
    restartDatabase();
    ASSERT_EQ(restoreDirect(saved.c_str()), 0);
    MapPayload* again = onlyMap();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(listLen(again->calibrationSamples), 4);
    EXPECT_EQ(scalarsOf(&again->picture->pictureRectangle.header, 4), rectangle);
}

// A stored calibration wins over a world file that lies beside the picture.
TEST_F(CalibrationFiles, storedTwoSamplesStandBesideAWorldFileAndSaveByteForByte) {
    writeBmp(scratch + "/harbour.bmp", 640, 480);
    std::filesystem::copy_file(data + "small_world.pgw", scratch + "/harbour.pgw");
    // A sample is a pair of lines, 1/0 with the pixel and 1/1 with the world point. 63900 / 639
    // and 47900 / 479 both give 100 units a pixel, far from what the world file would give.
    const std::string text = "map\n" + fileUrl("harbour.bmp") +
                             "\n(\n1/0(0,0)\n1/1(0,0)\n1/0(639,479)\n1/1(63900,47900)\n)\n";
    ASSERT_EQ(restoreDirect(text.c_str()), 0);
    MapPayload* map = onlyMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(scalarsOf(&map->picture->scaleFactor.header, 2),
              (std::vector<std::int64_t>{100, 100}));
    std::string bytes;
    ASSERT_EQ(saveDirect(bytes), 0);
    // The saved text ends in a null byte that counts in its length. It is appended as a counted
    // string, since a "\0" literal would add nothing.
    EXPECT_EQ(bytes, text + std::string(1, '\0'));
}

// The counterpart of the test before: an empty pair of parentheses stores no samples, so the file
// beside the picture is used.
TEST_F(CalibrationFiles, aProfileEntryWithoutSamplesIsCalibratedByItsWorldFile) {
    writeBmp(scratch + "/world.bmp", 400, 200);
    std::filesystem::copy_file(data + "small_world.pgw", scratch + "/world.pgw");
    const std::string text = "map\n" + fileUrl("world.bmp") + "\n(\n)\n";
    ASSERT_EQ(restoreDirect(text.c_str()), 0);
    MapPayload* map = onlyMap();
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(listLen(map->calibrationSamples), 2);
    const std::vector<double> e = edges(map);
    EXPECT_NEAR(e[0], -180, 1e-9);
    EXPECT_NEAR(e[1], 90, 1e-9);
    EXPECT_NEAR(e[2], 180, 1e-9);
    EXPECT_NEAR(e[3], -90, 1e-9);
    // Saved with the samples it now has.
    std::string bytes;
    ASSERT_EQ(saveDirect(bytes), 0);
    EXPECT_NE(bytes, text + std::string(1, '\0'));
    // Position 0 means the saved text begins this way: the same entry, now with a first sample at
    // pixel (0,0) where the list had been empty.
    EXPECT_EQ(bytes.find("map\n" + fileUrl("world.bmp") + "\n(\n1/0(0,0)\n"), 0u) << bytes;
}

// The chart file is picture and calibration in one, so no bitmap is written and nothing lies
// beside it. The size of 160 by 240 comes from the chart as well.
TEST_F(CalibrationFiles, aChartInTheProfileLoadsCalibratedInItsProjection) {
    std::filesystem::copy_file(data + "kap/mercator-chart.kap", scratch + "/chart.kap");
    const std::string text = "map\n" + fileUrl("chart.kap") + "\n(\n)\n";
    ASSERT_EQ(restoreDirect(text.c_str()), 0);
    MapPayload* map = onlyMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(scalarsOf(&map->picture->size.header, 2), (std::vector<std::int64_t>{160, 240}));
    ASSERT_EQ(listLen(map->calibrationSamples), 4);
    const std::vector<double> e = edges(map);
    EXPECT_NEAR(e[0], 0, 1e-6);
    EXPECT_NEAR(e[1], 60, 1e-6);
    EXPECT_NEAR(e[2], 8, 1e-6);
    EXPECT_NEAR(e[3], 40, 1e-6);
}

// Edits the samples in place through the payload pointer; the map is recalculated only when modify
// is called with "calibration".
TEST_F(CalibrationFiles, threeSamplesAreFittedAndCollinearOnesLeaveTheMapAsItWas) {
    ASSERT_EQ(loadPicture("m.bmp", 400, 300), 0);
    KalmoWord item = 0;
    MapPayload* map = onlyMap(&item);
    ASSERT_NE(map, nullptr);
    CalibrationSample* third = nullptr;
    ASSERT_EQ(listLen(map->calibrationSamples), 2);
    setSample(sampleAt(map, 0), 0, 0, 0, 0);
    setSample(sampleAt(map, 1), 400, 0, 40000, 4000); // turned: y grows along x
    // Built by hand the way the list expects it: both points need their kind and type before
    // setSample writes coordinates. Once added, the sample belongs to the map's list and the test
    // does not free it.
    auto* sample = static_cast<CalibrationSample*>(std::calloc(1, sizeof(CalibrationSample)));
    geometryInitObject(&sample->mapPoint.header, geometryKindPoint, geometryTypeMap);
    geometryInitObject(&sample->worldPoint.header, geometryKindPoint, geometryTypeWorld);
    setSample(sample, 0, 300, -3000, 30000);
    ASSERT_TRUE(listAdd(map->calibrationSamples, 0, reinterpret_cast<KalmoWord>(sample)));
    third = sample;
    // The three samples fix a step of (100, 10) a column and (-10, 100) a row. For the far corner
    // that is 400 * 100 - 300 * 10 = 37000 and 400 * 10 + 300 * 100 = 34000.
    ASSERT_EQ(users[0]->modify(item, "calibration"), 0);
    // Corners (0,0), (40000,4000), (-3000,30000), (37000,34000).
    EXPECT_EQ(scalarsOf(&map->picture->pictureRectangle.header, 4),
              (std::vector<std::int64_t>{-3000, 0, 40000, 34000}));
    const auto before = scalarsOf(&map->picture->pictureRectangle.header, 4);
    // Pixel 200 is halfway to 400 and (20000, 2000) halfway to (40000, 4000). With the three
    // pixels in one row nothing tells the step per row, yet modify still returns 0 and the
    // rectangle stays.
    setSample(third, 200, 0, 20000, 2000); // on the line of the other two
    ASSERT_EQ(users[0]->modify(item, "calibration"), 0);
    EXPECT_EQ(scalarsOf(&map->picture->pictureRectangle.header, 4), before);
}

} // namespace
// How often the folder itself was opened (listed) since the watch began.
class FolderOpens {
public:
    // Non-blocking, so that read fails once the queue is empty and count() returns instead of
    // waiting for the next event.
    explicit FolderOpens(const std::string& folder) : fd_(inotify_init1(IN_NONBLOCK)) {
        if (fd_ >= 0) inotify_add_watch(fd_, folder.c_str(), IN_OPEN);
    }
    ~FolderOpens() {
        if (fd_ >= 0) close(fd_);
    }
    // Takes the waiting events off the queue and adds to the total, so a second call gives the sum
    // since the watch began, not the opens since the first call.
    int count() {
        // Aligned for inotify_event, because the bytes are read through a pointer of that type.
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got = 0; (got = read(fd_, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // The folder's own events carry no name; its files' do.
                if ((event->mask & IN_ISDIR) != 0 && event->len == 0) ++opens_;
                // Events vary in length: the fixed part is followed by len bytes of name, so the
                // step has to include both.
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return opens_;
    }
    bool watching() const { return fd_ >= 0; }

private:
    int fd_;
    int opens_ = 0;
};

// Forty maps bring their own samples and the tile, restored last, has none. One listing of the
// folder has to serve the whole restore and still find the tile's calibration.
TEST_F(CalibrationFiles, aRestoreListsAFolderOfManyMapsOnceAndFindsWhatEachSearchFound) {
    const std::string folder = scratch + "/many";
    std::filesystem::create_directory(folder);
    // A ".map" of another base name that names the tile on its picture line.
    std::filesystem::copy_file(data + "srtm_level0_000000_000001.jpg",
                               folder + "/srtm_level0_000000_000001.jpg");
    // Stored as sheets.map, so a match by base name cannot find it; the tile is found only by
    // looking inside the file.
    std::filesystem::copy_file(data + "map-files/srtm-tile.map", folder + "/sheets.map");
    std::string text;
    for (int i = 0; i < 40; ++i) {
        const std::string name = "many/m" + std::to_string(i) + ".bmp";
        writeBmp(scratch + "/" + name, 4, 3);
        // The last pixel of a 4 by 3 picture is (3,2), so (300,200) means 100 units a pixel.
        text += "map\n" + fileUrl(name) + "\n(\n1/0(0,0)\n1/1(0,0)\n1/0(3,2)\n1/1(300,200)\n)\n";
    }
    const std::string tile = "map\n" + fileUrl("many/srtm_level0_000000_000001.jpg") + "\n(\n)\n";
    text += tile;
    // Set up after the folder has been filled, so that only opens from here on are counted.
    FolderOpens opens(folder);
    ASSERT_TRUE(opens.watching());
    ASSERT_EQ(restoreDirect(text.c_str()), 0);
    EXPECT_EQ(opens.count(), 1);
    std::string many;
    ASSERT_EQ(saveDirect(many), 0);

    // The tile alone, searched by itself, comes out calibrated the same.
    ASSERT_NO_FATAL_FAILURE(restartDatabase());
    ASSERT_EQ(restoreDirect(tile.c_str()), 0);
    std::string alone;
    ASSERT_EQ(saveDirect(alone), 0);
    // Without this the comparison below would also hold if the tile had come out uncalibrated both
    // times.
    ASSERT_NE(alone.find("1/0("), std::string::npos) << "calibrated by sheets.map: " << alone;
    // The last character is the null byte that ends a saved text; it is cut off so that the entry
    // can be found inside the longer text.
    EXPECT_NE(many.find(alone.substr(0, alone.size() - 1)), std::string::npos) << many;
}

} // namespace database_tests
