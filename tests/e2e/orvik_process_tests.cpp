// The real orvik as processes on the offscreen platform: start-up failures, the single
// instance across processes, and where the profile is read and written.
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <random>
#include <unistd.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e_support.h"

namespace {

namespace fs = std::filesystem;
using e2e::Home;
using e2e::Process;

// Named as files, suffix included, because the names are looked up in the program directory and
// matched whole when a copy leaves one out.
const std::vector<std::string> plugIns = {"Nimbra.so", "Felmar.so",  "Database.so", "Tavlo.so",
                                          "Dovra.so",  "Quillan.so", "Stiva.so"};

// A macro rather than a function, because GTEST_SKIP returns from the function it stands in: from
// a helper it would end the helper only and the test would run on. The do/while makes it one
// statement that takes a semicolon.
#define REQUIRE_PROGRAMS()                                                                        \
    do {                                                                                          \
        std::vector<std::string> needed = plugIns;                                                \
        needed.push_back("orvik");                                                                \
        needed.push_back("orvik-setup");                                                          \
        if (!e2e::programsPresent(needed)) GTEST_SKIP() << "orvik or a plug-in is not built yet"; \
    } while (0)

// A program directory of its own: orvik finds its plug-ins and its profile beside itself.
std::string copyProgramDirectory(const Home& home, const std::vector<std::string>& leaveOut = {}) {
    // A folder name with a blank, as program folders often have.
    const std::string target = home.root() + "/program files/orvik";
    // Creates both missing levels, "program files" and "orvik". The target has to be new for each
    // Home, as copy_file fails on a file that already exists.
    fs::create_directories(target);
    // Takes the top level only: subfolders and other entries that are not regular files are
    // skipped. Names in leaveOut must match exactly, so "Tavlo.so" drops the plug-in and "Tavlo"
    // would drop nothing.
    for (const auto& entry : fs::directory_iterator(e2e::programDirectory())) {
        const std::string name = entry.path().filename().string();
        bool skip = !entry.is_regular_file();
        for (const std::string& left : leaveOut) skip = skip || name == left;
        if (!skip) fs::copy_file(entry.path(), target + "/" + name);
    }
    return target;
}

// Differs from what orvik saves in two ways the tests rely on: it starts with 1 where a saved
// profile starts with 4, and it has no tavloPersistence section. Finding that section later proves
// that a save reached the file.
const std::string smallProfile = "1\nbegin felmarPersistence\nend\n";

TEST(OrvikProcess, AMissingPlugInStopsStartUpWithMinusSixAndTouchesNoProfile) {
    REQUIRE_PROGRAMS();
    Home home;
    const std::string program = copyProgramDirectory(home, {"Tavlo.so"});
    // An exit status keeps only the low eight bits, so -6 arrives as 256 - 6 = 250.
    EXPECT_EQ(e2e::runToEnd(program + "/orvik", {}, home, nullptr), 250);
    // Neither of the two places a profile can live, the documents folder or the program's own, may
    // have gained one.
    EXPECT_FALSE(fs::exists(home.profile()));
    EXPECT_FALSE(fs::exists(program + "/orvik.txt"));
    EXPECT_NE(e2e::readFile(home.root() + "/program.log").find("Tavlo"), std::string::npos);
    EXPECT_NE(e2e::readFile(home.log()).find("the plug-in Tavlo could not be loaded"),
              std::string::npos)
        << e2e::readFile(home.log());
}

TEST(OrvikProcess, TwoStartedTogetherLeaveExactlyOneRunning) {
    REQUIRE_PROGRAMS();
    const std::string orvik = e2e::programDirectory() + "/orvik";
    for (int round = 0; round < 4; ++round) {
        // A fresh Home each round, so that no profile from the round before can satisfy the check
        // at the end.
        Home home;
        Process first(orvik, {}, home, nullptr);
        Process second(orvik, {}, home, nullptr);
        // One of them sees the other and leaves with -4; the other keeps running.
        int ended = -1;
        e2e::waitUntil([&] { return !first.running() || !second.running(); });
        // Whichever has ended is the loser. Had both ended, first would be the loser and second
        // the winner, and the check that the winner still runs would fail.
        Process& loser = first.running() ? second : first;
        Process& winner = first.running() ? first : second;
        ended = loser.wait();
        // -4 in eight bits: 256 - 4 = 252.
        ASSERT_EQ(ended, 252) << "round " << round;
        ASSERT_TRUE(winner.running()) << "round " << round;
        // The launcher's uninstall closes the one left, which saves its profile.
        EXPECT_EQ(
            e2e::runToEnd(e2e::programDirectory() + "/orvik-setup", {"uninstall"}, home, nullptr),
            0);
        EXPECT_EQ(winner.wait(), 0) << "round " << round;
        // The round started without a profile, so this one can only come from the close.
        EXPECT_NE(e2e::readFile(home.profile()).find("begin felmarPersistence\nend\n"),
                  std::string::npos);
    }
}

TEST(OrvikProcess, AProfileOnlyBesideTheProgramIsReadAndWrittenThere) {
    REQUIRE_PROGRAMS();
    Home home;
    const std::string program = copyProgramDirectory(home);
    e2e::writeFile(program + "/orvik.txt", smallProfile);
    Process orvik(program + "/orvik", {}, home, nullptr);
    // The uninstall needs a running instance to close; sent earlier, it could find none and the
    // wait for orvik's end would have nothing to end it.
    ASSERT_TRUE(e2e::waitUntilRunning(orvik, home));
    ASSERT_EQ(e2e::runToEnd(program + "/orvik-setup", {"uninstall"}, home, nullptr), 0);
    ASSERT_EQ(orvik.wait(), 0);
    EXPECT_NE(e2e::readFile(program + "/orvik.txt").find("begin tavloPersistence"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(home.profile()));
}

TEST(OrvikProcess, WithProfilesInBothPlacesOnlyTheDocumentsOneIsUsed) {
    REQUIRE_PROGRAMS();
    Home home;
    const std::string program = copyProgramDirectory(home);
    e2e::writeFile(program + "/orvik.txt", smallProfile);
    e2e::writeFile(home.profile(), smallProfile);
    Process orvik(program + "/orvik", {}, home, nullptr);
    ASSERT_TRUE(e2e::waitUntilRunning(orvik, home));
    ASSERT_EQ(e2e::runToEnd(program + "/orvik-setup", {"uninstall"}, home, nullptr), 0);
    ASSERT_EQ(orvik.wait(), 0);
    EXPECT_NE(e2e::readFile(home.profile()).find("begin tavloPersistence"), std::string::npos);
    // Equality byte for byte shows that nothing was saved here, since a save would at least have
    // added the tavloPersistence section.
    EXPECT_EQ(e2e::readFile(program + "/orvik.txt"), smallProfile);
}

TEST(OrvikProcess, TerminationIsAClose) {
    REQUIRE_PROGRAMS();
    Home home;
    Process orvik(e2e::programDirectory() + "/orvik", {}, home, nullptr);
    ASSERT_TRUE(e2e::waitUntilRunning(orvik, home));
    orvik.terminate();
    // Status 0 means orvik handled the request and ended by itself, after the save checked next.
    EXPECT_EQ(orvik.wait(), 0);
    EXPECT_NE(e2e::readFile(home.profile()).find("begin tavloPersistence"), std::string::npos);
}

// A run that neither placed the window nor chose a map writes the profile's specified sections
// only, and a second such run leaves it byte for byte.
TEST(OrvikProcess, AProfileThatUsesNoNewFeatureIsSavedAsItWas) {
    REQUIRE_PROGRAMS();
    Home home;
    e2e::writeFile(home.profile(), smallProfile);
    std::string saved;
    // The first run turns the small profile into orvik's own form; the second starts from that
    // result and must reproduce it. There is nothing to compare with until run 1.
    for (int run = 0; run < 2; ++run) {
        Process orvik(e2e::programDirectory() + "/orvik", {}, home, nullptr);
        ASSERT_TRUE(e2e::waitUntilRunning(orvik, home));
        orvik.terminate();
        ASSERT_EQ(orvik.wait(), 0);
        const std::string now = e2e::readFile(home.profile());
        if (run == 1) {
            EXPECT_EQ(now, saved);
        }
        saved = now;
    }
    // rfind with position 0 can match only at the very start, which makes it a prefix test.
    EXPECT_EQ(saved.rfind("4\nbegin nimbraPersistence\n", 0), 0u) << saved;
    EXPECT_EQ(saved.find("orvikWindow"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("orvikOpenMap"), std::string::npos) << saved;
}

// Killed at any moment around its save, orvik leaves the old profile or the new one whole.
TEST(OrvikProcess, KilledWhileSavingLeavesTheOldOrTheNewProfile) {
    REQUIRE_PROGRAMS();
    std::mt19937 random(1218);
    // Microseconds, so the kill falls between 0 and 40 ms after the request to close.
    std::uniform_int_distribution<int> delay(0, 40000);
    int sawOld = 0;
    int sawNew = 0;
    for (int round = 0; round < 12; ++round) {
        Home home;
        e2e::writeFile(home.profile(), smallProfile);
        Process orvik(e2e::programDirectory() + "/orvik", {}, home, nullptr);
        ASSERT_TRUE(e2e::waitUntilRunning(orvik, home));
        orvik.terminate();
        usleep(static_cast<useconds_t>(delay(random)));
        kill(orvik.pid(), SIGKILL);
        // The status is ignored, as orvik may have finished before the kill. Waiting still
        // matters: the profile is read only once the process can no longer write to it.
        orvik.wait();
        const std::string found = e2e::readFile(home.profile());
        // Checks the head, a later section and the closing line, so a file cut off in between
        // fails. The size test comes before the subtraction, which would wrap around on a file
        // shorter than the five characters of "\nend\n".
        const bool whole = found.rfind("4\nbegin nimbraPersistence\n", 0) == 0 &&
                           found.find("begin tavloPersistence\n") != std::string::npos &&
                           found.size() > 5 && found.compare(found.size() - 5, 5, "\nend\n") == 0;
        ASSERT_TRUE(found == smallProfile || whole) << "round " << round << ": torn profile\n"
                                                    << found;
        (found == smallProfile ? sawOld : sawNew)++;
    }
    // Recorded, not asserted: how many kills fall before or after the replacement depends on the
    // machine's timing.
    RecordProperty("old", sawOld);
    RecordProperty("new", sawNew);
}

// Without a display orvik says so in one line and ends as a failed start, before it touches
// anything of the user's.
TEST(OrvikProcess, WithoutADisplayItSaysOneIsNeededAndExitsWith255) {
    REQUIRE_PROGRAMS();
    Home home;
    const std::string said = home.root() + "/stderr.txt";
    // QT_QPA_PLATFORM is unset too, or an offscreen setting would let orvik start without a
    // display. Its own output goes to the file and to /dev/null, so the captured text is just the
    // status from echo. The quotes keep paths with blanks whole.
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME='" +
                                home.root() + "' XDG_DOCUMENTS_DIR='" + home.documents() +
                                "' XDG_CONFIG_HOME='" + home.config() + "' XDG_RUNTIME_DIR='" +
                                home.runtime() + "' '" + e2e::programDirectory() + "/orvik' 2>'" +
                                said + "' >/dev/null; echo $?";
    EXPECT_EQ(e2e::capture(command), "255\n");
    const std::string message = e2e::readFile(said);
    EXPECT_NE(message.find("a display is needed"), std::string::npos) << message;
    // One newline in all: a single, finished line.
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    EXPECT_FALSE(fs::exists(home.profile()));
}

} // namespace
