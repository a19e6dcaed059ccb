// nmea-replay as a receiver: its terminal carries the file's bytes, unchanged, as often as
// asked.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

TEST_F(ReplayTest, RefusesWhatItCannotPlay) {
    EXPECT_NE(std::system((std::string("'") + NMEA_REPLAY + "' '" + directory_ +
                           "/missing.nmea' > /dev/null 2>&1")
                              .c_str()),
              0);
    EXPECT_NE(
        std::system((std::string("'") + NMEA_REPLAY + "' --baud 0 x > /dev/null 2>&1").c_str()), 0);
}

} // namespace
