// The automatic baud rate on a pseudo-terminal whose receiver talks only at its own rate (the
// test reads the rate the reader set, as a real line's framing would tell): the hunt finds the
// rate from a 4800 start and keeps it in the settings written back.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "byte_collector.h"
#include "kalmo/concurrency.h"
#include "nmea_sentence.h"
#include "platform/serial.h"
#include "serial_stage.h"
#include "wait_for.h"

namespace {

using orvik_test::waitFor;

std::string slavePath;

int resolveToSlave(int, char* buffer, int capacity) {
    return std::snprintf(buffer, capacity, "%s", slavePath.c_str());
}

using nimbra_test::Bytes;

// A receiver fixed at one rate: its sentences while the terminal is set to that rate, bytes
// with the top bit set (what framing at a wrong rate gives) otherwise.
class FixedRateReceiver {
public:
    FixedRateReceiver(speed_t rate, std::string sentence)
        : rate_(rate), sentence_(std::move(sentence)) {
        master_ = serialOpenPseudoTerminal(slave_, sizeof slave_);
        // A new terminal is at 38400: a receiver at that rate would be heard, and its sentence
        // left waiting, before the reader set any rate of its own.
        termios settings{};
        if (master_ >= 0 && tcgetattr(master_, &settings) == 0) {
            cfsetispeed(&settings, B1200);
            cfsetospeed(&settings, B1200);
            tcsetattr(master_, TCSANOW, &settings);
        }
        if (master_ >= 0) talker_ = std::thread([this] { talk(); });
    }
    ~FixedRateReceiver() {
        done_ = true;
        if (talker_.joinable()) talker_.join();
        if (master_ >= 0) close(master_);
    }
    bool ready() const { return master_ >= 0; }
    const char* slave() const { return slave_; }

private:
    void talk() {
        while (!done_) {
            termios settings{};
            const bool right =
                tcgetattr(master_, &settings) == 0 && cfgetispeed(&settings) == rate_;
            std::string bytes = sentence_;
            if (!right) {
                for (char& c : bytes) c = static_cast<char>(static_cast<unsigned char>(c) | 0x80u);
            }
            if (write(master_, bytes.data(), bytes.size()) < 0) {}
            // A receiver's once a second, five times as often to keep the test short.
            usleep(200000);
        }
    }

    speed_t rate_;
    std::string sentence_;
    char slave_[128] = {};
    int master_ = -1;
    std::atomic<bool> done_{false};
    std::thread talker_;
};

struct RateCase {
    speed_t code;
    int rate;
};

class AutomaticBaudRate : public testing::TestWithParam<RateCase> {};

TEST_P(AutomaticBaudRate, FindsTheReceiversRateAndKeepsIt) {
    ASSERT_EQ(initConcurrency(), 0);
    const std::string gga = orvik_test::ggaSentence("GN", 45000);
    FixedRateReceiver receiver(GetParam().code, gga);
    ASSERT_TRUE(receiver.ready());
    slavePath = receiver.slave();

    Bytes bytes;
    nimbra::SerialStage stage;
    ASSERT_TRUE(stage.create(Bytes::take, &bytes, resolveToSlave));
    ASSERT_EQ(stage.control("baudrate=4800;autobaud=1;"), 0);
    EXPECT_TRUE(waitFor([&] { return bytes.has(gga); }, 30000))
        << "no sentence arrived at " << GetParam().rate;

    char* text = nullptr;
    ASSERT_EQ(stage.getControl(&text), 0);
    const std::string written = text;
    std::free(text);
    EXPECT_NE(written.find("baudrate=" + std::to_string(GetParam().rate) + ";"), std::string::npos)
        << written;
    EXPECT_NE(written.find("autobaud=1;"), std::string::npos) << written;

    // Started again, the hunt begins at the rate that worked.
    stage.stop();
    ASSERT_EQ(stage.getControl(&text), 0);
    EXPECT_NE(std::string(text).find("baudrate=" + std::to_string(GetParam().rate) + ";"),
              std::string::npos);
    std::free(text);
}

INSTANTIATE_TEST_SUITE_P(Rates, AutomaticBaudRate,
                         testing::Values(RateCase{B4800, 4800}, RateCase{B38400, 38400}),
                         [](const testing::TestParamInfo<RateCase>& info) {
                             return "receiverAt" + std::to_string(info.param.rate);
                         });

} // namespace
