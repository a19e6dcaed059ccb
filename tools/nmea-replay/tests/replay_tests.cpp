// nmea-replay as a receiver: its terminal carries the file's bytes, unchanged, as often as
// asked.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "child_program.h"
#include "platform/serial.h"

namespace {

namespace fs = std::filesystem;

// Starts nmea-replay as a child process, opens the terminal whose path it prints, and checks the
// bytes that arrive, the life of the link and the way the process ends. The fixture gives each
// test its own temporary directory for the input file and the link. Tests call start first and
// open the returned path, or the link, afterwards; an empty path means that the tool ended without
// offering a terminal.
class ReplayTest : public testing::Test {
protected:
    // mkdtemp fills in the local array and returns a pointer to it, so the name is copied into the
    // member before the array goes away.
    void SetUp() override {
        char pattern[] = "/tmp/nmea-replay-XXXXXX";
        directory_ = mkdtemp(pattern);
    }
    void TearDown() override {
        // The child is stopped first, since a replay with --loop does not end by itself and its
        // link lies in this directory.
        child_.stop();
        fs::remove_all(directory_);
    }
    std::string writeFile(const std::string& content) {
        const std::string path = directory_ + "/input.nmea";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the tool is given its path.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    // Starts the tool and gives the slave path it printed on its first line.
    std::string start(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), NMEA_REPLAY);
        std::string path;
        child_.start(std::move(arguments), &path);
        return path;
    }
    // Reads from the port until count bytes came or the line went away.
    static std::string readBytes(PlatformSerialPort* port, size_t count) {
        std::string received;
        char block[256];
        while (received.size() < count) {
            const int got = serialRead(port, block, sizeof block);
            // Only a negative result ends the reading early. A read of 0 bytes appends nothing and
            // the loop tries again, as the replay sends at the pace of the line.
            if (got < 0) break;
            received.append(block, got);
        }
        return received;
    }

    std::string directory_;
    orvik_test::ChildProgram child_;
};

const char captureBytes[] =
    "# a header line of the capture\n"
    "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n"
    "\x00garbage\r\n"
    "$GPGLL,4916.45,N,12311.12,W,225444,A*31\r\n";
// The length is given because the text holds a zero byte, at which a plain C string would end; the
// 1 taken off is the literal's own terminator.
const std::string capture(captureBytes, sizeof captureBytes - 1);

TEST_F(ReplayTest, PlaysTheFileUnchanged) {
    const std::string input = capture;
    // The 149 bytes take only about 13 ms at 11520 bytes per second, so the replay may be over
    // before the port is opened. The linger time keeps the terminal there for the reader.
    const std::string slave = start({"--baud", "115200", "--linger-ms", "2000", writeFile(input)});
    ASSERT_FALSE(slave.empty());
    PlatformSerialPort* port = serialOpenPath(slave.c_str());
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(readBytes(port, input.size()), input);
    serialClose(port);
}

TEST_F(ReplayTest, SkipsCommentsLoopsAndLinks) {
    const std::string link = directory_ + "/com1";
    const std::string slave = start(
        {"--baud", "115200", "--loop", "--skip-comments", "--link", link, writeFile(capture)});
    ASSERT_FALSE(slave.empty());
    EXPECT_EQ(fs::read_symlink(link).string(), slave);
    PlatformSerialPort* port = serialOpenPath(link.c_str());
    ASSERT_NE(port, nullptr);
    // The header is the only "#" line, so what follows the first line end is one pass of the loop.
    // Reading three passes shows that the header stays out each time and that nothing comes
    // between them.
    const std::string once = capture.substr(capture.find('\n') + 1);
    EXPECT_EQ(readBytes(port, 3 * once.size()), once + once + once);
    serialClose(port);
}

struct LinkEnd {
    const char* name;
    int signal; // 0: the replay plays to its end
};

// GoogleTest finds this by the argument's type and shows the name in its messages instead of the
// raw bytes of the struct.
void PrintTo(const LinkEnd& end, std::ostream* out) { *out << end.name; }

class ReplayLinkEnd : public ReplayTest, public testing::WithParamInterface<LinkEnd> {};

TEST_P(ReplayLinkEnd, RemovesItsLinkWhenItEnds) {
    const std::string link = directory_ + "/com1";
    const bool toTheEnd = GetParam().signal == 0;
    // For a replay that plays to its end, --skip-comments merely fills the place of --loop; with a
    // linger of 0 the tool then ends right after the last byte.
    const std::string slave = start({"--baud", "115200", "--linger-ms", "0", "--link", link,
                                     toTheEnd ? "--skip-comments" : "--loop", writeFile(capture)});
    ASSERT_FALSE(slave.empty());
    ASSERT_EQ(fs::read_symlink(link).string(), slave);
    if (!toTheEnd) child_.signal(GetParam().signal);
    const int status = child_.awaitEnd();
    if (toTheEnd) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    } else {
        // The tool's handler removes the link, restores the default action and raises the signal
        // again, so the parent sees a death by that signal and not an exit code.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam().signal);
    }
    // symlink_status looks at the link itself. Following it would report a leftover link as absent
    // once the terminal is gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
}

INSTANTIATE_TEST_SUITE_P(Ends, ReplayLinkEnd,
                         testing::Values(LinkEnd{"PlayedToTheEnd", 0},
                                         LinkEnd{"Interrupted", SIGINT},
                                         LinkEnd{"Terminated", SIGTERM}),
                         [](const testing::TestParamInfo<LinkEnd>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(ReplayTest, LeavesALinkThatIsNoLongerItsOwn) {
    const std::string link = directory_ + "/com1";
    const std::string slave =
        start({"--baud", "115200", "--loop", "--link", link, writeFile(capture)});
    ASSERT_FALSE(slave.empty());
    // The tool compares the link's target with its own slave path before unlinking, so this
    // replacement has to survive the signal. Waiting for the end makes sure that the handler has
    // run.
    fs::remove(link);
    fs::create_symlink("/dev/null", link);
    child_.signal(SIGTERM);
    child_.awaitEnd();
    EXPECT_EQ(fs::read_symlink(link).string(), "/dev/null");
}

// What may lie at the link's path before the replay starts.
struct ExistingPath {
    const char* name;
    // A plain function pointer, so the lambdas given for it cannot capture anything.
    void (*make)(const std::string& path);
};

void PrintTo(const ExistingPath& path, std::ostream* out) { *out << path.name; }

class ReplayExistingPath : public ReplayTest, public testing::WithParamInterface<ExistingPath> {};

TEST_P(ReplayExistingPath, IsRefusedUnlessReplacingIsAsked) {
    const std::string link = directory_ + "/com1";
    GetParam().make(link);
    // The type is taken without following the link, as one of the cases points at nothing. The
    // target is read only for links, because read_symlink fails on a regular file.
    const auto type = fs::symlink_status(link).type();
    const std::string target =
        type == fs::file_type::symlink ? fs::read_symlink(link).string() : "";
    EXPECT_TRUE(start({"--link", link, writeFile(capture)}).empty());
    const int status = child_.awaitEnd();
    // Code 1 is a failure while running, here the refused link; wrong usage would give 2.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    EXPECT_EQ(fs::symlink_status(link).type(), type);
    if (type == fs::file_type::symlink) {
        EXPECT_EQ(fs::read_symlink(link).string(), target);
    }

    // The path is still occupied from the first half, so this start succeeds only by replacing
    // what lies there.
    const std::string slave =
        start({"--baud", "115200", "--loop", "--replace-link", "--link", link, writeFile(capture)});
    ASSERT_FALSE(slave.empty());
    EXPECT_EQ(fs::read_symlink(link).string(), slave);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ReplayExistingPath,
    testing::Values(
        ExistingPath{
            "DanglingLink",
            [](const std::string& path) { fs::create_symlink("/dev/pts/nothing-here", path); }},
        ExistingPath{"LinkToAnotherDevice",
                     [](const std::string& path) { fs::create_symlink("/dev/null", path); }},
        ExistingPath{"File", [](const std::string& path) { std::ofstream(path) << "x"; }}),
    [](const testing::TestParamInfo<ExistingPath>& info) { return std::string(info.param.name); });

TEST_F(ReplayTest, RefusesWhatItCannotPlay) {
    EXPECT_NE(std::system((std::string("'") + NMEA_REPLAY + "' '" + directory_ +
                           "/missing.nmea' > /dev/null 2>&1")
                              .c_str()),
              0);
    // The rate is checked before the file is opened, so this run ends with the usage text.
    EXPECT_NE(
        std::system((std::string("'") + NMEA_REPLAY + "' --baud 0 x > /dev/null 2>&1").c_str()), 0);
}

} // namespace
