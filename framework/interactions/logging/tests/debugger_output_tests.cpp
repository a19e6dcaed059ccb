// The "debug" destination: items go to standard error, captured here in a file.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "logging_fixture.h"

namespace logging_test {
namespace {

// Checks the "debug:" destination by pointing file descriptor 2 at a file in the test's directory
// and reading that file back. SetUp keeps a duplicate of the real standard error, and restore puts
// it back before the directory is removed. Expected texts come from debuggerItem, whose time is
// the one writeFixed sends.
class LoggingDebuggerTest : public LoggingTest {
protected:
    void SetUp() override {
        LoggingTest::SetUp();
        // Text still buffered from before belongs to the real standard error, so it has to leave
        // before the switch.
        std::fflush(stderr);
        savedStderr = dup(2);
        ASSERT_GE(savedStderr, 0);
        const int capture = open(path("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(capture, 0);
        ASSERT_EQ(dup2(capture, 2), 2);
        // Descriptor 2 now refers to the same open file, so this one is no longer needed.
        close(capture);
    }
    void TearDown() override {
        restore();
        LoggingTest::TearDown();
    }
    void restore() {
        // The -1 set below makes a second call harmless, and also covers a SetUp that failed
        // before the duplicate was made.
        if (savedStderr < 0) return;
        std::fflush(stderr);
        dup2(savedStderr, 2);
        close(savedStderr);
        savedStderr = -1;
    }
    std::string captured() {
        std::fflush(stderr);
        return readFile(path("stderr"));
    }

    int savedStderr = -1;
};

std::string debuggerItem(const std::string& from, const std::string& priority,
                         const std::string& message) {
    return "from " + from + "\nat 2026/12/18 9:5:3.70\npriority " + priority + "\nmessage " +
           message + "\n";
}

TEST_F(LoggingDebuggerTest, ItemsGoToTheDebuggerOutputUntilTheDestinationIsCleared) {
    ASSERT_EQ(setDestination("debug:"), 0);
    EXPECT_EQ(context()->debuggerFlag, 1);
    // Dropped: a new logger's level is -1, and 3 is above it. Of the four writes in this test only
    // the second is shown.
    EXPECT_EQ(writeFixed("Tavlo", 3, "drawn <as is>"), 0);
    ASSERT_EQ(setLevel(10), 0);
    EXPECT_EQ(writeFixed("Tavlo", 3, "drawn <as is>"), 0);
    EXPECT_EQ(writeFixed("Tavlo", 11, "too detailed"), 0);
    ASSERT_EQ(setDestination(nullptr), 0);
    EXPECT_EQ(context()->debuggerFlag, 0);
    EXPECT_EQ(writeFixed("Tavlo", 3, "after the end"), 0);
    EXPECT_EQ(captured(), debuggerItem("Tavlo", "3", "drawn <as is>"));
}

TEST_F(LoggingDebuggerTest, PrioritiesShowTheirLow16BitsUnsigned) {
    struct Case {
        int priority;
        const char* shown;
    };
    const Case cases[] = {{0, "0"}, {-1, "65535"}, {65537, "1"}, {-65536, "0"}};
    ASSERT_EQ(setDestination("debug:"), 0);
    // The filter compares the whole int before the output cuts it to 16 bits, so the level has to
    // be above 65537 for that case to appear.
    ASSERT_EQ(setLevel(100000), 0);
    std::string expected;
    for (const Case& c : cases) {
        EXPECT_EQ(writeFixed("p", c.priority, "m"), 0);
        expected += debuggerItem("p", c.shown, "m");
    }
    EXPECT_EQ(captured(), expected);
}

TEST_F(LoggingDebuggerTest, TextsAreCutAt255Characters) {
    ASSERT_EQ(setDestination("debug:"), 0);
    ASSERT_EQ(setLevel(10), 0);
    const std::string longAscii(300, 'x');
    std::string longWide;
    // Two bytes for each character: the text has 600 bytes, and the expected cut keeps 255
    // characters, which are 510 bytes. A limit counted in bytes would fail here.
    for (int i = 0; i < 300; ++i) longWide += "\xC3\xA9";
    std::string wideCut;
    for (int i = 0; i < 255; ++i) wideCut += "\xC3\xA9";
    EXPECT_EQ(writeFixed(longAscii.c_str(), 1, longWide.c_str()), 0);
    // Null texts are shown as empty ones.
    EXPECT_EQ(writeFixed(nullptr, 1, nullptr), 0);
    EXPECT_EQ(captured(),
              debuggerItem(std::string(255, 'x'), "1", wideCut) + debuggerItem("", "1", ""));
}

TEST_F(LoggingDebuggerTest, AFileDestinationEndsTheDebuggerOutput) {
    ASSERT_EQ(setLevel(10), 0);
    ASSERT_EQ(setDestination("debug:"), 0);
    ASSERT_EQ(setDestination(fileUrl("then.xml")), 0);
    EXPECT_EQ(context()->debuggerFlag, 0);
    EXPECT_EQ(writeFixed("a", 1, "b"), 0);
    ASSERT_EQ(setDestination(nullptr), 0);
    // The item was written after the change of destination, so nothing of it may reach standard
    // error.
    EXPECT_EQ(captured(), "");
    EXPECT_EQ(readFile(path("then.xml")), traceHeader + fixedItem("a", 1, "b") + "</trace>\n");
}

} // namespace
} // namespace logging_test
