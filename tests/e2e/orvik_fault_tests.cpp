// The real orvik against what breaks in users' hands: profiles cut short or damaged, pictures
// that are not pictures, and a program killed while it saves.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <ostream>
#include <random>
#include <functional>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/un.h>
#include <poll.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "e2e_support.h"
#include "platform/modal.h"

namespace {

namespace fs = std::filesystem;
using e2e::Home;
using e2e::Process;
using e2e::waitUntilRunning;

constexpr int screenWidth = 640;
constexpr int screenHeight = 480;
const int modeMenu[] = {20, screenHeight - 13};
// The Mode menu opens upwards from the tool bar, 22 pixels an item: Exit at the bottom, Get Map
// at the top.
constexpr int modeMenuItems = 8;
const int getMapItem[] = {50, screenHeight - 38 - 22 * (modeMenuItems - 1)};
const int fileNameField[] = {300, 358};

const std::vector<std::string> programs = {"orvik",       "Nimbra.so", "Felmar.so",
                                           "Database.so", "Tavlo.so",  "Dovra.so",
                                           "Quillan.so",  "Stiva.so",  "imgdecmp.so"};

const std::string restoreFailed =
    "Can't restore settings. Profile (orvik.txt) corrupt, map(s) not present or memory too low.";
const char* const notAPictureMessage = "Failed to load map: not a picture Orvik can read.";
const char* const damagedMessage = "Failed to load map: the file is damaged or cut short.";

std::string orvik() { return e2e::programDirectory() + "/orvik"; }

// In a sanitizer build, orvik's exit status would carry what the font and message-bus
// libraries keep until the process ends, not ours to free; every other leak still fails it.
class FontCacheLeaks : public ::testing::Environment {
public:
    void SetUp() override {
        if (std::getenv("LSAN_OPTIONS") != nullptr) return;
        char folder[] = "/tmp/orvik-fault-lsan-XXXXXX";
        if (mkdtemp(folder) == nullptr) return;
        folder_ = folder;
        e2e::writeFile(folder_ + "/suppressions", "leak:libfontconfig.so\nleak:libdbus-1.so\n");
        setenv("LSAN_OPTIONS",
               ("suppressions=" + folder_ + "/suppressions:print_suppressions=0").c_str(), 1);
    }
    void TearDown() override {
        std::error_code ignored;
        if (!folder_.empty()) fs::remove_all(folder_, ignored);
    }

private:
    std::string folder_;
};

const auto* const fontCacheLeaks = ::testing::AddGlobalTestEnvironment(new FontCacheLeaks);

// The lines of one section of a profile, between its begin and end lines; empty when absent.
std::string section(const std::string& profile, const std::string& name) {
    const std::string begin = "begin " + name + "\n";
    const size_t start = profile.find(begin);
    if (start == std::string::npos) return std::string();
    const size_t body = start + begin.size();
    const size_t end = profile.find("\nend\n", body - 1);
    return end == std::string::npos ? profile.substr(body) : profile.substr(body, end + 1 - body);
}

// A profile of the demo map, the way orvik itself writes one.
std::string demoProfile() {
    return e2e::readFile(std::string(ORVIK_SOURCE_DIR) + "/data/demo/orvik.txt");
}

void copyDemoMaps(const Home& home) {
    fs::copy(std::string(ORVIK_SOURCE_DIR) + "/data/demo/maps", home.documents() + "/maps",
             fs::copy_options::recursive);
}

// ---- pictures made here ----

// A binary PPM of a colour gradient, so that its JPEG is not trivially small.
std::string ppm(int width, int height) {
    std::string out = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    out.reserve(out.size() + static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            out += static_cast<char>(x * 255 / (width > 1 ? width - 1 : 1));
            out += static_cast<char>(y * 255 / (height > 1 ? height - 1 : 1));
            out += static_cast<char>((x ^ y) & 0xff);
        }
    }
    return out;
}

std::string jpeg(const Home& home, int width, int height) {
    const std::string source = home.root() + "/source.ppm";
    e2e::writeFile(source, ppm(width, height));
    const std::string made = e2e::capture("cjpeg -quality 85 '" + source + "'");
    fs::remove(source);
    if (made.rfind("\xff\xd8", 0) != 0)
        ADD_FAILURE() << "cjpeg made no JPEG of " << width << " x " << height;
    return made;
}

// ---- a virtual display with orvik on it ----

class FaultDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool", "cjpeg"}) {
            if (!e2e::toolAvailable(tool)) GTEST_SKIP() << tool << " is not installed";
        }
        if (!e2e::programsPresent(programs)) GTEST_SKIP() << "orvik or a plug-in is not built yet";
        display = std::make_unique<e2e::Display>(screenWidth, screenHeight);
        ASSERT_FALSE(display->name().empty()) << "no virtual display";
    }

    void click(const int (&point)[2]) { display->click(point[0], point[1]); }

    // The near-white and near-black pixels of the view's middle (x 20 to 319, y 100 to 299).
    struct Inks {
        int all = 0, white = 0, dark = 0;
    };
    // Waits up to ten seconds for a screen whose middle passes the check.
    bool middleShows(const std::function<bool(const Inks&)>& check) {
        for (int i = 0; i < 100; ++i) {
            const e2e::Picture screen = display->screenshot();
            if (!screen.empty()) {
                Inks inks;
                for (int y = 100; y < 300; ++y)
                    for (int x = 20; x < 320; ++x) {
                        const std::uint8_t* c = screen.at(x, y);
                        ++inks.all;
                        inks.white += c[0] > 245 && c[1] > 245 && c[2] > 245 ? 1 : 0;
                        inks.dark += c[0] < 60 && c[1] < 60 && c[2] < 60 ? 1 : 0;
                    }
                if (check(inks)) return true;
            }
            usleep(100000);
        }
        return false;
    }

    // Chooses the picture through the tool bar's Get Map and the open-map dialog; false when
    // the dialog never came up.
    bool getMap(const std::string& picture) {
        if (!display->chooseFromMenu(modeMenu[0], modeMenu[1], getMapItem[0], getMapItem[1]))
            return false;
        if (!display->waitForWindow("Open Map")) return false;
        click(fileNameField);
        display->type(picture);
        display->key("Return");
        return true;
    }

    // The message box that is up, as its own pixels with the pointer resting on it; empty
    // when none came up within the bound.
    e2e::Picture messageBox() {
        e2e::Picture box;
        if (!display->waitForWindow("^Orvik$")) return box;
        // The box is laid out and painted after it is mapped: it counts once two looks at it,
        // the pointer resting on it, find the same place and the same pixels.
        int x = 0, y = 0, w = 0, h = 0;
        const auto look = [&] {
            const std::string where =
                display->xdotool("search --onlyvisible --name '^Orvik$' getwindowgeometry");
            const size_t position = where.find("Position: ");
            const size_t geometry = where.find("Geometry: ");
            if (position == std::string::npos || geometry == std::string::npos) return false;
            std::sscanf(where.c_str() + position, "Position: %d,%d", &x, &y);
            std::sscanf(where.c_str() + geometry, "Geometry: %dx%d", &w, &h);
            if (!display->movePointer(x + w / 2, y + h / 2)) return false;
            const e2e::Picture screen = display->screenshot();
            if (screen.empty() || w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > screen.width ||
                y + h > screen.height)
                return false;
            e2e::Picture seen;
            seen.width = w;
            seen.height = h;
            for (int row = y; row < y + h; ++row)
                seen.rgb.insert(seen.rgb.end(), screen.at(x, row),
                                screen.at(x, row) + static_cast<size_t>(w) * 3);
            const bool settled = samePixels(seen, box);
            box = seen;
            return settled;
        };
        if (!e2e::waitUntil(look)) return e2e::Picture{};
        return box;
    }

    // The message box that comes up looks like the expected one; Return answers it.
    void answerMessageBox(const e2e::Picture& expected, const char* otherwise) {
        const e2e::Picture shown = messageBox();
        ASSERT_FALSE(shown.empty()) << "no message box";
        EXPECT_TRUE(samePixels(shown, expected)) << otherwise;
        display->key("Return");
    }

    // The box the platform shows for this text and orvik's caption, put up by a process of
    // our own on the same display: what orvik's box must look like, pixel for pixel.
    e2e::Picture referenceBox(const std::string& text) {
        const std::string runtime = home.root() + "/reference-runtime";
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all);
        const pid_t child = fork();
        if (child == 0) {
            setenv("DISPLAY", display->name().c_str(), 1);
            unsetenv("QT_QPA_PLATFORM");
            setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
            const int log =
                open((home.root() + "/reference.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            if (log >= 0) {
                dup2(log, 1);
                dup2(log, 2);
            }
            const std::u16string wide(text.begin(), text.end());
            messageBoxShow(nullptr, wide.c_str(), u"Orvik",
                           messageBoxOk | messageBoxIconExclamation);
            _exit(0);
        }
        const e2e::Picture box = messageBox();
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        // Until the box is gone, the next one would be taken for it.
        EXPECT_TRUE(display->waitForNoWindow("^Orvik$")) << "the reference box stays up";
        if (box.empty())
            ADD_FAILURE() << "reference box not shown:\n"
                          << e2e::readFile(home.root() + "/reference.log");
        return box;
    }

    static bool samePixels(const e2e::Picture& a, const e2e::Picture& b) {
        return !a.empty() && a.width == b.width && a.height == b.height && a.rgb == b.rgb;
    }

    std::unique_ptr<e2e::Display> display;
    Home home;
};

// ---- corrupt profiles ----

struct BrokenProfile {
    const char* label;
    std::string content;
    int status;
};

void PrintTo(const BrokenProfile& c, std::ostream* out) { *out << c.label; }

class FaultBrokenProfile : public FaultDesktop,
                           public ::testing::WithParamInterface<BrokenProfile> {};

TEST_P(FaultBrokenProfile, IsReportedStopsStartUpAndIsLeftByteForByte) {
    const BrokenProfile& c = GetParam();
    copyDemoMaps(home);
    e2e::writeFile(home.profile(), c.content);
    const e2e::Picture expected = referenceBox(restoreFailed);
    ASSERT_FALSE(expected.empty()) << "the platform showed no box of its own";
    Process program(orvik(), {}, home, display.get());
    ASSERT_NO_FATAL_FAILURE(
        answerMessageBox(expected, "the box does not show the restore message"));
    EXPECT_EQ(program.wait(), c.status);
    ASSERT_TRUE(fs::exists(home.profile()));
    EXPECT_EQ(e2e::readFile(home.profile()), c.content);
}

std::string cutAfter(const std::string& text, const std::string& mark) {
    const size_t at = text.find(mark);
    return at == std::string::npos ? text : text.substr(0, at + mark.size());
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FaultBrokenProfile,
    ::testing::Values(BrokenProfile{"truncatedInsideACalibrationLine",
                                    cutAfter(demoProfile(), "1/0(749,9"), 254},
                      BrokenProfile{"truncatedToNothing", std::string(), 254},
                      BrokenProfile{"calibrationLineThatDoesNotDecode",
                                    replaced(demoProfile(), "1/0(749,974)", "1/0(749;974)"), 246},
                      BrokenProfile{"calibrationBlockWithoutItsClose",
                                    replaced(demoProfile(), ")\n\nend\n", "\nend\n"), 246}),
    [](const ::testing::TestParamInfo<BrokenProfile>& info) {
        return std::string(info.param.label);
    });

// ---- a map whose picture is gone ----

// A map on a stick not yet mounted: named in one message, the other maps load, and its entry
// is saved back as it was, so that it loads again once the file is there.
TEST_F(FaultDesktop, AMapThatIsGoneIsNamedTheOthersLoadAndItsEntryIsSavedBack) {
    copyDemoMaps(home);
    const std::string content =
        replaced(demoProfile(), "begin databasePersistence\n",
                 "begin databasePersistence\nmap\nfile:/./maps/gone.jpg\n(\n1/0(0,0)\n1/1(0,0)\n"
                 "1/0(9,9)\n1/1(900,900)\n)\n");
    e2e::writeFile(home.profile(), content);
    const e2e::Picture expected = referenceBox(
        "These maps' pictures are missing or unreadable. They are kept in the profile and load "
        "again once their files are back:\n" +
        home.documents() + "/maps/gone.jpg");
    ASSERT_FALSE(expected.empty()) << "the platform showed no box of its own";

    Process program(orvik(), {}, home, display.get());
    ASSERT_NO_FATAL_FAILURE(answerMessageBox(expected, "the box does not name the missing file"));
    ASSERT_TRUE(display->waitForWindow("Orvik BE"));
    // The demo map covers the view where a view without maps is white.
    EXPECT_TRUE(middleShows([](const Inks& inks) { return inks.white < inks.all / 2; }))
        << "the map that is there did not load";
    ASSERT_EQ(e2e::quitWithCtrlQ(*display, program), 0);
    EXPECT_EQ(e2e::readFile(home.profile()), content);
}

// ---- a map whose picture turns out damaged ----

// The picture passes the check at start (its header is whole) and fails its decode when the
// view shows it: named once, drawn as a hatched outline, and the profile stays as it was.
TEST_F(FaultDesktop, APictureCutShortIsNamedOnceAndTheProfileStaysAsItWas) {
    copyDemoMaps(home);
    const std::string picture = home.documents() + "/maps/baja-california.jpg";
    const std::string whole = e2e::readFile(picture);
    ASSERT_GT(whole.size(), 1000u);
    e2e::writeFile(picture, whole.substr(0, whole.size() / 2));
    const std::string content = demoProfile();
    e2e::writeFile(home.profile(), content);
    const e2e::Picture expected = referenceBox(
        "This map's picture is damaged and cannot be shown; the map stays in the profile as it "
        "is:\n" +
        picture);
    ASSERT_FALSE(expected.empty()) << "the platform showed no box of its own";

    Process program(orvik(), {}, home, display.get());
    ASSERT_NO_FATAL_FAILURE(answerMessageBox(expected, "the box does not name the damaged file"));
    ASSERT_TRUE(display->waitForWindow("Orvik BE"));
    // The hatching: dark diagonal lines on white where the map would be, not the map itself
    // (which covers the view with ink).
    EXPECT_TRUE(middleShows([](const Inks& inks) {
        return inks.dark > 200 && inks.white > inks.all / 2;
    })) << "no hatched outline";
    ASSERT_EQ(e2e::quitWithCtrlQ(*display, program), 0) << "a second box would keep it running";
    EXPECT_EQ(e2e::readFile(home.profile()), content);
}

// ---- pictures that do not load ----

struct BadPicture {
    const char* label;
    const char* fileName;
    std::string (*make)(const Home&);
    const char* message; // each cause its own
};

void PrintTo(const BadPicture& c, std::ostream* out) { *out << c.label; }

class FaultBadPicture : public FaultDesktop, public ::testing::WithParamInterface<BadPicture> {};

TEST_P(FaultBadPicture, GetsTheLoadMessageAndAddsNoMap) {
    const BadPicture& c = GetParam();
    copyDemoMaps(home);
    const std::string original = demoProfile();
    e2e::writeFile(home.profile(), original);
    const std::string picture = home.documents() + "/" + c.fileName;
    e2e::writeFile(picture, c.make(home));
    const e2e::Picture expected = referenceBox(c.message);
    ASSERT_FALSE(expected.empty()) << "the platform showed no box of its own";

    Process program(orvik(), {}, home, display.get());
    ASSERT_TRUE(display->waitForWindow("Orvik BE"));
    ASSERT_TRUE(getMap(picture));

    ASSERT_NO_FATAL_FAILURE(answerMessageBox(expected, "the box does not show the load message"));
    ASSERT_TRUE(display->waitForNoWindow("^Orvik$")) << "the message box stays up";
    ASSERT_TRUE(program.running()) << "a picture that does not load ended the program";

    ASSERT_EQ(e2e::quitWithCtrlQ(*display, program), 0);
    const std::string saved = e2e::readFile(home.profile());
    EXPECT_EQ(section(saved, "databasePersistence"), section(original, "databasePersistence"))
        << saved;
    EXPECT_EQ(saved.find(c.fileName), std::string::npos) << saved;
}

std::string truncatedJpeg(const Home& home) {
    const std::string whole = jpeg(home, 400, 300);
    return whole.substr(0, whole.size() / 2);
}
std::string emptyFile(const Home&) { return std::string(); }
std::string tooWide(const Home& home) { return jpeg(home, 10001, 10); }
std::string textFile(const Home&) { return "These are not the pixels you are looking for.\n"; }

INSTANTIATE_TEST_SUITE_P(
    Cases, FaultBadPicture,
    ::testing::Values(BadPicture{"truncatedJpeg", "cut.jpg", truncatedJpeg, damagedMessage},
                      BadPicture{"zeroBytes", "empty.jpg", emptyFile, notAPictureMessage},
                      BadPicture{"tenThousandAndOneWide", "wide.jpg", tooWide,
                                 "Failed to load map: too large: 10001 x 10 "
                                 "(the limit is 10000 px a side)."},
                      BadPicture{"textNamedJpg", "notes.jpg", textFile, notAPictureMessage}),
    [](const ::testing::TestParamInfo<BadPicture>& info) { return std::string(info.param.label); });

// The same way in with whole pictures, up to the widest allowed, adds them: the refusals
// above are the pictures' own doing.
struct GoodPicture {
    const char* label;
    int width;
    int height;
};

void PrintTo(const GoodPicture& c, std::ostream* out) { *out << c.label; }

class FaultGoodPicture : public FaultDesktop, public ::testing::WithParamInterface<GoodPicture> {};

bool calibrationShown(const e2e::Picture& p) {
    if (p.empty()) return false;
    for (int y = 250; y < 440; ++y) {
        for (int x = 320; x < 630; ++x) {
            const std::uint8_t* c = p.at(x, y);
            if (c[0] < 245 || c[1] < 245 || c[2] < 245) return false;
        }
    }
    return true;
}

TEST_P(FaultGoodPicture, TakenTheSameWayIsAdded) {
    const GoodPicture& c = GetParam();
    copyDemoMaps(home);
    e2e::writeFile(home.profile(), demoProfile());
    const std::string picture = home.documents() + "/whole.jpg";
    e2e::writeFile(picture, jpeg(home, c.width, c.height));

    Process program(orvik(), {}, home, display.get());
    ASSERT_TRUE(display->waitForWindow("Orvik BE"));
    ASSERT_TRUE(getMap(picture));
    ASSERT_TRUE(display->waitForNoWindow("Open Map"));
    // Calibration begins only once the picture loaded: the picture alone at the top left of a
    // white view, where the demo map filled it before.
    EXPECT_TRUE(e2e::waitUntil([&] { return calibrationShown(display->screenshot()); }))
        << "no calibration of the picture";
    EXPECT_TRUE(display->xdotool("search --onlyvisible --name '^Orvik$'").empty())
        << "a whole picture was refused";

    ASSERT_EQ(e2e::quitWithCtrlQ(*display, program), 0);
    EXPECT_NE(e2e::readFile(home.profile()).find("map\nfile:" + picture + "\n(\n"),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, FaultGoodPicture,
                         ::testing::Values(GoodPicture{"ordinary", 400, 300},
                                           GoodPicture{"tenThousandWide", 10000, 10}),
                         [](const ::testing::TestParamInfo<GoodPicture>& info) {
                             return std::string(info.param.label);
                         });

// ---- killed while saving ----

// Many calibrated maps of one small picture make a profile whose write takes long enough for
// kills to land inside it.
std::string manyMapsProfile(int maps) {
    std::string database;
    for (int i = 0; i < maps; ++i) {
        database +=
            "map\nfile:/./tile.jpg\n(\n1/0(0,0)\n1/1(-2173743958713064448,-554085190306015488)\n"
            "1/0(15,15)\n1/1(-2163743958713064448,-544085190306015488)\n)\n";
    }
    // The map view's section is kept shorter than orvik writes it, so that the old and the new
    // profile differ.
    return "4\nbegin "
           "nimbraPersistence\ncontrol=port=1;baudrate=4800;databits=8;parity=none;stopbits=0;"
           "dataflowcontrol=none;\nend\nbegin felmarPersistence\nend\nbegin databasePersistence\n" +
           database + "\nend\nbegin tavloPersistence\ntavloScale=8000000\n\nend\n";
}

// A sanitizer build restores maps several times slower; fewer keep its hundred rounds short.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int mapsForTheKillRounds = 400;
#else
constexpr int mapsForTheKillRounds = 1500;
#endif

TEST(OrvikFaults, KilledAtRandomMomentsOfAHundredSavesLeavesTheOldOrTheNewProfile) {
    if (!e2e::programsPresent(programs)) GTEST_SKIP() << "orvik or a plug-in is not built yet";
    if (!e2e::toolAvailable("cjpeg")) GTEST_SKIP() << "cjpeg is not installed";
    Home home;
    e2e::writeFile(home.documents() + "/tile.jpg", jpeg(home, 16, 16));
    const std::string old = manyMapsProfile(mapsForTheKillRounds);

    // One clean run gives the new profile, when after the close it replaces the old one, and
    // when the program has ended.
    e2e::writeFile(home.profile(), old);
    std::string fresh;
    int replacedAfter = -1;
    int endedAfter = 0;
    {
        struct stat before {};
        ASSERT_EQ(stat(home.profile().c_str(), &before), 0);
        Process program(orvik(), {}, home, nullptr);
        ASSERT_TRUE(waitUntilRunning(program, home));
        const auto started = std::chrono::steady_clock::now();
        const auto since = [&started] {
            return static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(
                                        std::chrono::steady_clock::now() - started)
                                        .count());
        };
        program.terminate();
        // Bounded by the run's own end, which the wait below bounds.
        for (int i = 0; i < 200000 && program.running(); ++i) {
            struct stat now {};
            if (replacedAfter < 0 && stat(home.profile().c_str(), &now) == 0 &&
                now.st_ino != before.st_ino)
                replacedAfter = since();
            usleep(100);
        }
        ASSERT_EQ(program.wait(), 0);
        endedAfter = since();
        fresh = e2e::readFile(home.profile());
    }
    ASSERT_NE(fresh, old);
    ASSERT_EQ(section(fresh, "databasePersistence"), section(old, "databasePersistence"));
    ASSERT_GT(replacedAfter, 0) << "the save did not replace the profile";

    std::mt19937 random(20261218);
    // Half the kills anywhere in the shutdown, half in the few milliseconds before the
    // replacement, where the write is.
    std::uniform_int_distribution<int> anywhere(0, endedAfter);
    std::uniform_int_distribution<int> nearTheWrite(std::max(0, replacedAfter - 5000),
                                                    replacedAfter + 1000);
    int sawOld = 0;
    int sawNew = 0;
    // Rounds whose kill left the half-written replacement behind: proof that kills landed
    // inside the write.
    int insideWrite = 0;
    const std::string replacement = home.profile() + ".new";
    for (int round = 0; round < 100; ++round) {
        fs::remove(replacement);
        e2e::writeFile(home.profile(), old);
        Process program(orvik(), {}, home, nullptr);
        ASSERT_TRUE(waitUntilRunning(program, home)) << "round " << round;
        program.terminate();
        usleep(static_cast<useconds_t>(round % 2 == 0 ? anywhere(random) : nearTheWrite(random)));
        kill(program.pid(), SIGKILL);
        program.wait();
        const std::string found = e2e::readFile(home.profile());
        ASSERT_TRUE(found == old || found == fresh)
            << "round " << round << ": torn profile of " << found.size() << " bytes";
        (found == old ? sawOld : sawNew)++;
        if (fs::exists(replacement)) ++insideWrite;
    }
    RecordProperty("replacedAfterMicroseconds", replacedAfter);
    RecordProperty("old", sawOld);
    RecordProperty("new", sawNew);
    RecordProperty("insideWrite", insideWrite);
}

} // namespace
