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

#include "platform/serial.h"

namespace {

namespace fs = std::filesystem;

class ReplayTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/nmea-replay-XXXXXX";
        directory_ = mkdtemp(pattern);
    }
    void TearDown() override {
        stop();
        fs::remove_all(directory_);
    }
    void stop() {
        if (child_ > 0) {
            kill(child_, SIGTERM);
            waitpid(child_, nullptr, 0);
        }
        child_ = -1;
        if (output_ >= 0) close(output_);
        output_ = -1;
    }
    std::string writeFile(const std::string& content) {
        const std::string path = directory_ + "/input.nmea";
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    // Starts the tool and gives the slave path it printed on its first line.
    std::string start(std::vector<std::string> arguments) {
        int channel[2];
        if (pipe(channel) != 0) return "";
        child_ = fork();
        if (child_ == 0) {
            dup2(channel[1], STDOUT_FILENO);
            close(channel[0]);
            close(channel[1]);
            std::vector<char*> argv{const_cast<char*>(NMEA_REPLAY)};
            for (std::string& argument : arguments) argv.push_back(argument.data());
            argv.push_back(nullptr);
            execv(NMEA_REPLAY, argv.data());
            _exit(127);
        }
        close(channel[1]);
        output_ = channel[0];
        std::string path;
        char c;
        while (read(output_, &c, 1) == 1 && c != '\n') path += c;
        return path;
    }
    // Waits for the tool's end: its wait status.
    int awaitEnd() {
        int status = -1;
        if (child_ > 0) waitpid(child_, &status, 0);
        child_ = -1;
        return status;
    }
    // Reads from the port until count bytes came or the line went away.
    static std::string readBytes(PlatformSerialPort* port, size_t count) {
        std::string received;
        char block[256];
        while (received.size() < count) {
            const int got = serialRead(port, block, sizeof block);
            if (got < 0) break;
            received.append(block, got);
        }
        return received;
    }

    std::string directory_;
    pid_t child_ = -1;
    int output_ = -1;
};

const char captureBytes[] =
    "# a header line of the capture\n"
    "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n"
    "\x00garbage\r\n"
    "$GPGLL,4916.45,N,12311.12,W,225444,A*31\r\n";
const std::string capture(captureBytes, sizeof captureBytes - 1);

TEST_F(ReplayTest, PlaysTheFileUnchanged) {
    const std::string input = capture;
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
    const std::string once = capture.substr(capture.find('\n') + 1);
    EXPECT_EQ(readBytes(port, 3 * once.size()), once + once + once);
    serialClose(port);
}

struct LinkEnd {
    const char* name;
    int signal; // 0: the replay plays to its end
};

void PrintTo(const LinkEnd& end, std::ostream* out) { *out << end.name; }

class ReplayLinkEnd : public ReplayTest, public testing::WithParamInterface<LinkEnd> {};

TEST_P(ReplayLinkEnd, RemovesItsLinkWhenItEnds) {
    const std::string link = directory_ + "/com1";
    const bool toTheEnd = GetParam().signal == 0;
    const std::string slave = start({"--baud", "115200", "--linger-ms", "0", "--link", link,
                                     toTheEnd ? "--skip-comments" : "--loop", writeFile(capture)});
    ASSERT_FALSE(slave.empty());
    ASSERT_EQ(fs::read_symlink(link).string(), slave);
    if (!toTheEnd) kill(child_, GetParam().signal);
    const int status = awaitEnd();
    if (toTheEnd) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    } else {
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam().signal);
    }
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
    fs::remove(link);
    fs::create_symlink("/dev/null", link);
    kill(child_, SIGTERM);
    awaitEnd();
    EXPECT_EQ(fs::read_symlink(link).string(), "/dev/null");
}

// What may lie at the link's path before the replay starts.
struct ExistingPath {
    const char* name;
    void (*make)(const std::string& path);
};

void PrintTo(const ExistingPath& path, std::ostream* out) { *out << path.name; }

class ReplayExistingPath : public ReplayTest, public testing::WithParamInterface<ExistingPath> {};

TEST_P(ReplayExistingPath, IsRefusedUnlessReplacingIsAsked) {
    const std::string link = directory_ + "/com1";
    GetParam().make(link);
    const auto type = fs::symlink_status(link).type();
    const std::string target =
        type == fs::file_type::symlink ? fs::read_symlink(link).string() : "";
    EXPECT_TRUE(start({"--link", link, writeFile(capture)}).empty());
    const int status = awaitEnd();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    EXPECT_EQ(fs::symlink_status(link).type(), type);
    if (type == fs::file_type::symlink) {
        EXPECT_EQ(fs::read_symlink(link).string(), target);
    }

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
    EXPECT_NE(
        std::system((std::string("'") + NMEA_REPLAY + "' --baud 0 x > /dev/null 2>&1").c_str()), 0);
}

} // namespace
