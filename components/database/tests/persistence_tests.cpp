// The persisted section "databasePersistence": its text and what a restore makes of it.
#include <fstream>
#include <string>

#include <turbojpeg.h>

#include <vector>

#include "database_fixture.h"
#include "orvik/config_keys.h"

namespace database_tests {
namespace {

// Builds one map block in the form a save writes it: the kind line, the source line, an opening
// parenthesis, one line per sample string, then the closing parenthesis. With no samples it gives
// "map\nS\n(\n)\n" for a source S, which still ends in a line feed.
std::string block(const std::string& source, const std::vector<std::string>& samples) {
    std::string text = "map\n" + source + "\n(\n";
    for (const std::string& line : samples) text += line + "\n";
    return text + ")\n";
}

// An empty section is still a string with its terminator, so the size is 1 and not 0. The expected
// value is built with a count because a plain "" literal would compare as zero bytes.
TEST_F(DatabaseTest, SavingNoMapsGivesASingleZeroByte) {
    startDatabase();
    std::string bytes;
    ASSERT_EQ(saveDirect(bytes), 0);
    EXPECT_EQ(bytes, std::string(1, '\0'));
}

TEST_F(DatabaseTest, SavedMapsReadBackAsTheyWere) {
    startDatabase();
    TestUser& user = addUser();
    ASSERT_EQ(loadPicture("maps/harbour.bmp", 640, 480), 0);
    ASSERT_EQ(loadPicture("maps/bay.bmp", 3, 2), 0);
    const std::int64_t d = standIn->degreesPerPixel();
    std::string bytes;
    ASSERT_EQ(saveDirect(bytes), 0);
    // A freshly loaded picture has two samples, at its first and last pixel, and each takes two
    // lines: the map point, then the world point. For 640 by 480 the last pixel is 639,479, and
    // its world point is 639 * 100000 * d, 479 * 100000 * d. For 3 by 2 it is 2,1. The blocks
    // follow the order in which the pictures were loaded.
    const std::string expected =
        block(fileUrl("maps/harbour.bmp"), {"1/0(0,0)", "1/1(0,0)", "1/0(639,479)",
                                            "1/1(" + std::to_string(639 * 100000 * d) + "," +
                                                std::to_string(479 * 100000 * d) + ")"}) +
        block(fileUrl("maps/bay.bmp"),
              {"1/0(0,0)", "1/1(0,0)", "1/0(2,1)",
               "1/1(" + std::to_string(2 * 100000 * d) + "," + std::to_string(100000 * d) + ")"});
    EXPECT_EQ(bytes, expected + std::string(1, '\0'));

    // Through the profile device and into a Database of a fresh application.
    ASSERT_EQ(standIn->saveProfile(standIn->memoryDevice(), "file:/profile"), 0);
    // The section that went through the profile is compared without the zero byte that saveDirect
    // returns, so the terminator is not part of the stored text.
    const auto sections = standIn->savedSections("file:/profile");
    ASSERT_EQ(sections.count("databasePersistence"), 1u);
    EXPECT_EQ(sections.at("databasePersistence"), expected);
    (void)user;

    // The restart must come before the restore, or the two maps loaded above would be counted
    // along with the restored ones. A fatal assertion inside a helper merely leaves that helper,
    // so the macro is needed to stop this test as well.
    ASSERT_NO_FATAL_FAILURE(restartDatabase());
    standIn->setSavedSections("file:/profile", sections);
    ASSERT_EQ(standIn->restoreProfile(standIn->memoryDevice(), "file:/profile"), 0);
    std::string again;
    // Saving the restored maps must give the same bytes as the first save, which checks order,
    // sources and samples in one comparison.
    ASSERT_EQ(saveDirect(again), 0);
    EXPECT_EQ(again, bytes);
    TestUser& reader = addUser();
    const Opened maps = reader.open("database:/map");
    ASSERT_EQ(maps.count, 2);
    // The maps come back in the order of the section, so the first item is the harbour picture.
    // Its factor is not in the text: it follows from the samples as (639 * 100000 * d - 0) / 639 =
    // 100000 * d.
    const auto* harbour = static_cast<const MapPayload*>(reader.access(maps.items[0]).data);
    ASSERT_NE(harbour, nullptr);
    EXPECT_EQ(geometryGetScalar(&harbour->picture->scaleFactor.header, 0), 100000 * d)
        << "the transformation is calculated from the restored samples";
}

// One restore of a section text into an empty Database. The status and the number of maps are
// separate results, since a restore that reports a failure may still have loaded maps.
struct RestoreCase {
    const char* what;
    std::string text;
    // Stays 0 when a picture cannot be loaded; -8 answers an unknown kind and -10 a block whose
    // lines are wrong or incomplete.
    int status;
    int maps;         // loaded afterwards
    // Counts samples and not lines: two lines, a map point and a world point, make one sample.
    int firstSamples; // samples of the first map, -1 when none loaded
};

TEST_F(DatabaseTest, RestoreLoadsWhatItCanAndTellsTheFirstFailure) {
    startDatabase();
    picture("a.bmp", 4, 4);
    picture("b.bmp", 4, 4);
    const std::string a = fileUrl("a.bmp");
    const std::string b = fileUrl("b.bmp");
    const std::string missing = fileUrl("missing.bmp");
    // Four lines that make two samples: map point 0,0 with world point 0,0, and map point 3,3 with
    // world point 300,300.
    const std::vector<std::string> two = {"1/0(0,0)", "1/1(0,0)", "1/0(3,3)", "1/1(300,300)"};
    // A bad block keeps its map and the samples completed before the bad line, and reading goes on
    // with the next block. With "garbage" as the third line the first pair is already complete, so
    // the first map has 1 sample, the second block loads as well, and the status is -10. Where the
    // closing line is lacking, the next "map" line starts a new block. A map without sample lines
    // has 0 samples, not the two a fresh picture gets.
    const RestoreCase cases[] = {
        {"two good blocks", block(a, two) + block(b, two), 0, 2, 2},
        {"the second picture missing", block(a, two) + block(missing, two) + block(b, two), 0, 2,
         2},
        {"the first picture missing", block(missing, two) + block(a, two), 0, 1, 2},
        {"a kind that is not map", "tracks\n" + a + "\n(\n)\n", -8, 0, -1},
        {"a line that does not decode",
         block(a, {"1/0(0,0)", "1/1(0,0)", "garbage", "1/1(3,3)"}) + block(b, two), -10, 2, 1},
        {"a rectangle for a point", block(a, {"3/0(0,0,1,1)", "1/1(0,0)"}) + block(b, two), -10, 2,
         0},
        {"a factor point", block(a, {"1/3(0,0)", "1/1(0,0)"}), -10, 1, 0},
        {"a screen point converts", block(a, {"1/2(1,2)", "1/1(5,6)"}), 0, 1, 1},
        {"an odd number of lines", block(a, {"1/0(0,0)"}) + block(b, two), -10, 2, 0},
        {"a text that ends inside the block", "map\n" + a + "\n(\n1/0(0,0)\n1/1(0,0)\n", -10, 1, 1},
        {"a block without its closing line",
         "map\n" + a + "\n(\n1/0(0,0)\n1/1(0,0)\nmap\n" + b + "\n(\n)\n", -10, 2, 1},
        {"no block", "map\n" + a + "\n", 0, 1, 0},
        {"no source line", "map\n", 0, 0, -1},
        {"an empty kind line", "\n" + a + "\n", 0, 0, -1},
        {"nothing", "", 0, 0, -1},
        {"no final line feed", "map\n" + a + "\n(\n)", 0, 1, 0},
    };
    for (const RestoreCase& c : cases) {
        // A fresh Database for each case.
        ASSERT_NO_FATAL_FAILURE(restartDatabase());
        EXPECT_EQ(restoreDirect(c.text.c_str()), c.status) << c.what;
        TestUser& user = addUser();
        const Opened maps = user.open("database:/map");
        EXPECT_EQ(maps.count, c.maps) << c.what;
        // Cases that load nothing have -1 here and no item to access. The second condition keeps a
        // failing case from indexing an empty list.
        if (c.firstSamples >= 0 && !maps.items.empty()) {
            const auto* first = static_cast<const MapPayload*>(user.access(maps.items[0]).data);
            ASSERT_NE(first, nullptr) << c.what;
            EXPECT_EQ(listLen(first->calibrationSamples), c.firstSamples) << c.what;
            // The first loaded map is a.bmp in each case that reaches this line, also where the
            // missing picture comes first, because a block without its picture takes no place in
            // the table.
            EXPECT_STREQ(first->source, a.c_str()) << c.what;
        }
    }
}

// The picture budget line heads the section; it is read, handed out and saved back as it was,
// and a profile without it reads as before.
TEST_F(DatabaseTest, PictureBudgetLineIsReadHandedOutAndSavedBack) {
    startDatabase();
    picture("here.bmp", 4, 4);
    const std::string map =
        block(fileUrl("here.bmp"), {"1/0(0,0)", "1/1(0,0)", "1/0(3,3)", "1/1(300,300)"});
    // The line gives megabytes and the configuration hands out bytes, so 64 becomes 64 << 20 =
    // 67108864. Accepted values run from 1 to 1048576, and the upper end becomes 2^20 * 2^20 =
    // 2^40 bytes, which needs the 64-bit type. Zero, 1048577, a sign, letters and an empty value
    // are refused with kalmoNotHandled.
    const struct {
        const char* what;
        std::string text;
        int status;
        std::int64_t bytes; // 0: none handed out
    } cases[] = {
        {"no budget", map, 0, 0},
        {"64 MB", "databasePictureBudget=64\n" + map, 0, std::int64_t{64} << 20},
        {"the largest", "databasePictureBudget=1048576\n" + map, 0, std::int64_t{1} << 40},
        {"budget alone", "databasePictureBudget=1\n", 0, std::int64_t{1} << 20},
        {"zero", "databasePictureBudget=0\n" + map, kalmoNotHandled, 0},
        {"too large", "databasePictureBudget=1048577\n" + map, kalmoNotHandled, 0},
        {"not a number", "databasePictureBudget=lots\n" + map, kalmoNotHandled, 0},
        {"a sign", "databasePictureBudget=+5\n" + map, kalmoNotHandled, 0},
        {"empty", "databasePictureBudget=\n" + map, kalmoNotHandled, 0},
    };
    for (const auto& c : cases) {
        ASSERT_NO_FATAL_FAILURE(restartDatabase());
        EXPECT_EQ(restoreDirect(c.text.c_str()), c.status) << c.what;
        // The pointer is null when no budget was read. Zero can stand for that in the comparison
        // because a budget of 0 is itself refused.
        const auto* bytes = reinterpret_cast<const std::int64_t*>(
            standIn->getConfig(database, orvik::config::databasePictureBudget));
        EXPECT_EQ(bytes != nullptr ? *bytes : 0, c.bytes) << c.what;
        // The comparison with the saved text applies to accepted sections; after a refusal the
        // case ends with the check that no budget is handed out.
        if (c.status != 0) continue;
        std::string saved;
        ASSERT_EQ(saveDirect(saved), 0);
        EXPECT_EQ(saved, c.text + std::string(1, '\0')) << c.what;
    }
}

TEST_F(DatabaseTest, MapsWhosePicturesAreGoneAreNamedAndSavedBackAsTheyWereRead) {
    startDatabase();
    picture("here.bmp", 4, 4);
    // This file exists but cannot be decoded, while gone.bmp is never created, so both ways of
    // losing a picture are covered. The temporary stream closes at the end of its statement, so
    // the text is on disk before the restore.
    const std::string unreadable = scratch + "/notes.bmp";
    std::ofstream(unreadable) << "not a picture\n";
    const std::string gone = scratch + "/gone.bmp";
    // Lines that read back but that this Database would write otherwise ("1/2" converts to a
    // map point), and a last block without its final line feed.
    const std::string text =
        block("file:" + gone, {"1/2(0,0)", "1/1(0,0)", "1/0(3,3)", "1/1(300,300)"}) +
        block(fileUrl("here.bmp"), {"1/0(0,0)", "1/1(0,0)", "1/0(3,3)", "1/1(300,300)"}) +
        "map\nfile:" + unreadable + "\n(\n)";
    // Two of the three pictures cannot be loaded and the restore still answers 0; the loss shows
    // in the map count and in the list of unavailable maps.
    ASSERT_EQ(restoreDirect(text.c_str()), 0);

    TestUser& user = addUser();
    const Opened maps = user.open("database:/map");
    ASSERT_EQ(maps.count, 1);
    const auto* here = static_cast<const MapPayload*>(user.access(maps.items[0]).data);
    ASSERT_NE(here, nullptr);
    EXPECT_EQ(std::string(here->source), fileUrl("here.bmp"));
    const auto* named = reinterpret_cast<const char*>(
        standIn->getConfig(database, orvik::config::databaseUnavailableMaps));
    ASSERT_NE(named, nullptr);
    // The list holds plain paths without the "file:" prefix, in section order, with a line feed
    // after each one, the last included.
    EXPECT_EQ(std::string(named), gone + "\n" + unreadable + "\n");

    std::string bytes;
    ASSERT_EQ(saveDirect(bytes), 0);
    // The unavailable blocks keep their places around the loaded map, and "1/2(0,0)" is not
    // rewritten as a map point. The one change is the line feed added after the last block, which
    // the next block would need to start on its own line.
    EXPECT_EQ(bytes, text + "\n" + std::string(1, '\0'));
}

} // namespace
} // namespace database_tests

namespace database_tests {
namespace {

// A JPEG of one colour, written with TurboJPEG.
void writeFlatJpeg(const std::string& path, int width, int height) {
    // Three bytes per RGB pixel, all set to 120. The cast comes first so that the whole product is
    // calculated in size_t.
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3, 120);
    tjhandle handle = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    // A pitch of 0 tells TurboJPEG that the rows are packed. The null buffer lets it allocate the
    // output itself, which is why tjFree has to release it once the bytes are written.
    ASSERT_EQ(tjCompress2(handle, pixels.data(), width, 0, height, TJPF_RGB, &jpeg, &size,
                          TJSAMP_420, 80, 0),
              0)
        << tjGetErrorStr2(handle);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(jpeg), size);
    tjFree(jpeg);
    tjDestroy(handle);
}

// Restored maps may be larger than a bitmap when they are JPEGs whose reduced decode fits the
// picture budget; anything else over 10000 pixels a side is refused as before.
TEST_F(DatabaseTest, RestoredJpegsMayPassTheBitmapLimitWhereTheirReducedDecodeFitsTheBudget) {
    // The last two cases differ in height alone, so the refusal comes from the budget and not from
    // the width. Halved, 16000 by 60 is 8000 by 30, or 240000 pixels; 16000 by 600 is 8000 by 300,
    // or 2400000 pixels, more than the 1048576 bytes of a 1 MB budget even at one byte a pixel.
    const struct {
        const char* name;
        const char* budget; // the profile's budget line, or empty
        int width, height;
        bool jpeg;
        bool restored;
    } cases[] = {
        {"a wide JPEG", "", 16000, 8, true, true},
        {"a JPEG six times as wide as a bitmap", "", 60000, 8, true, true},
        {"a wide BMP", "", 16000, 8, false, false},
        {"a JPEG whose half fits a small budget", "databasePictureBudget=1\n", 16000, 60, true,
         true},
        {"a JPEG whose least decode does not", "databasePictureBudget=1\n", 16000, 600, true,
         false},
    };
    startDatabase();
    for (const auto& c : cases) {
        ASSERT_NO_FATAL_FAILURE(restartDatabase());
        std::string file = scratch + "/large." + (c.jpeg ? "jpg" : "bmp");
        if (c.jpeg) {
            ASSERT_NO_FATAL_FAILURE(writeFlatJpeg(file, c.width, c.height));
        } else {
            file = picture("large.bmp", c.width, c.height);
        }
        // The block has no samples and ends in a line feed, so the text already has the form of a
        // save and can be compared unchanged below.
        const std::string text = std::string(c.budget) + "map\nfile:" + file + "\n(\n)\n";
        EXPECT_EQ(restoreDirect(text.c_str()), 0) << c.name;
        TestUser& user = addUser();
        const Opened maps = user.open("database:/map");
        EXPECT_EQ(maps.count, c.restored ? 1 : 0) << c.name;
        const auto* named = reinterpret_cast<const char*>(
            standIn->getConfig(database, orvik::config::databaseUnavailableMaps));
        // There is one map in the section, so it is either loaded or named as unavailable, and the
        // list is null when it was loaded.
        EXPECT_EQ(named != nullptr, !c.restored) << c.name;
        std::string saved;
        ASSERT_EQ(saveDirect(saved), 0);
        // The same text is expected for both outcomes: a refused map and its budget line survive
        // the save just as a loaded one does.
        EXPECT_EQ(saved, text + std::string(1, '\0')) << c.name;
    }
}

} // namespace
} // namespace database_tests
