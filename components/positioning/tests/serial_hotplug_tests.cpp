// The serial layer's reader and the device COMn: stands for: a port missing at start is
// found once it comes, the fallback takes over when the link goes, and the link wins again
// when it comes back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "byte_collector.h"
#include "kalmo/concurrency.h"
#include "platform/serial.h"
#include "serial_stage.h"
#include "wait_for.h"

namespace {

using orvik_test::waitFor;

// COMn: as the platform resolves it, with the fallback in a folder of the test's own.
std::string linkPath;
std::string fallbackPath;

int resolveForTest(int, char* buffer, int capacity) {
    struct stat entry;
    const std::string& path = lstat(linkPath.c_str(), &entry) == 0 ? linkPath : fallbackPath;
    return std::snprintf(buffer, capacity, "%s", path.c_str());
}

using nimbra_test::Bytes;

// A receiver on a pseudo-terminal, named by a link of the test's own.
struct Terminal {
    Terminal() { master = serialOpenPseudoTerminal(slave, sizeof slave); }
    ~Terminal() {
        if (master >= 0) close(master);
    }
    bool send(const std::string& text) const {
        return write(master, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }
    char slave[128] = {};
    int master = -1;
};

class SerialHotplug : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(initConcurrency(), 0);
        char pattern[] = "/tmp/nimbra-hotplug-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        linkPath = folder_ + "/com1";
        fallbackPath = folder_ + "/ttyS0";
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::string folder_;
};

TEST_F(SerialHotplug, LateLinkIsFoundTheFallbackTakesOverAndTheLinkWinsAgain) {
    Bytes bytes;
    nimbra::SerialStage stage;
    ASSERT_TRUE(stage.create(Bytes::take, &bytes, resolveForTest));
    // Neither the link nor the fallback is there yet.
    ASSERT_EQ(stage.start(), 0);
    EXPECT_TRUE(stage.running());

    Terminal first;
    Terminal fallback;
    Terminal second;
    ASSERT_GE(first.master, 0);
    ASSERT_GE(fallback.master, 0);
    ASSERT_GE(second.master, 0);
    std::filesystem::create_symlink(first.slave, linkPath);
    ASSERT_TRUE(first.send("$one\r\n"));
    EXPECT_TRUE(waitFor([&] { return bytes.has("$one"); }))
        << "a port linked after the start was not found";

    std::filesystem::remove(linkPath);
    std::filesystem::create_symlink(fallback.slave, fallbackPath);
    ASSERT_TRUE(fallback.send("$two\r\n"));
    EXPECT_TRUE(waitFor([&] { return bytes.has("$two"); })) << "the fallback did not take over";

    std::filesystem::create_symlink(second.slave, linkPath);
    ASSERT_TRUE(second.send("$three\r\n"));
    EXPECT_TRUE(waitFor([&] { return bytes.has("$three"); }))
        << "the link that came back did not win over the fallback";
    stage.stop();
    EXPECT_FALSE(stage.running());
}

} // namespace
