// Kalmo's logger: its roles, time words, level filter and the answers writers are given.
#include <cstring>

#include "logging_fixture.h"
#include "interaction_record.h"

namespace logging_test {
namespace {

// Covers what the interaction and the logger answer apart from the text they write: the role
// limits, the packing of time words, the state of a new logger, the level filter and the results
// handed back to controllers and writers. Most tests go through the shell's tables from the
// fixture, so the calls pass the interaction's lock and logger lookup before they reach the
// logger. The filter test uses a fixed time and compares whole files.
TEST(LoggingInteraction, RecordHasOneLoggerOneControllerAnyWriters) {
    Interaction* interaction = loggingInteractionInit();
    ASSERT_NO_FATAL_FAILURE(
        kalmo_test_support::expectInteractionRecord(interaction, "logging", {1, 1, -1}));
    InteractionInstance* instance = interaction->produce(interaction, 77);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->stateWord, 0);
    EXPECT_EQ(interaction->dump(instance), 0);
    std::free(interaction);
}

TEST(LoggingTimeWords, PackTwoFieldsPerWordLowHalfFirst) {
    // The fields differ from one another, so a swapped pair would show. The first word is 2026 +
    // 12 * 65536 = 788458.
    const CalendarTime time{2026, 12, 5, 18, 23, 59, 58, 999};
    std::uint32_t words[4];
    loggingPackTime(time, words);
    EXPECT_EQ(words[0], 2026u | (12u << 16));
    EXPECT_EQ(words[1], 5u | (18u << 16));
    EXPECT_EQ(words[2], 23u | (59u << 16));
    EXPECT_EQ(words[3], 58u | (999u << 16));
    const CalendarTime back = loggingUnpackTime(words);
    EXPECT_EQ(std::memcmp(&back, &time, sizeof time), 0);
}

TEST_F(LoggingTest, ANewLoggerHasLevelMinusOneAndNoDestination) {
    EXPECT_STREQ(logger->name, "LoggingUtilities");
    auto* data = static_cast<LoggingPerformerData*>(logger->data);
    ASSERT_NE(data->logger, nullptr);
    // A logger fills only its own role's table; the other two pointers stay null.
    EXPECT_EQ(data->controller, nullptr);
    EXPECT_EQ(data->writer, nullptr);
    EXPECT_EQ(context()->level, -1);
    EXPECT_EQ(context()->debuggerFlag, 0);
    EXPECT_EQ(context()->traceFile, nullptr);
}

TEST_F(LoggingTest, GenerateWritesControllerAndWriterEntries) {
    EXPECT_NE(controller.setLevel, nullptr);
    EXPECT_NE(controller.setDestination, nullptr);
    EXPECT_NE(writer.log, nullptr);
    auto* data = static_cast<LoggingPerformerData*>(shell->data);
    EXPECT_EQ(data->logger, nullptr);
    EXPECT_EQ(data->controller, &controller);
    EXPECT_EQ(data->writer, &writer);
    // -5 is kalmoInvalid, the answer to a null performer.
    EXPECT_EQ(deleteLoggingPerformer(instance, nullptr), -5);
    EXPECT_EQ(deleteLogger(instance, nullptr), -5);
}

TEST_F(LoggingTest, ItemsAboveTheLevelAreDropped) {
    struct Case {
        int level;
        int priority;
        bool written;
    };
    const Case cases[] = {
        {-1, 0, false},  {-1, 5, false}, {-1, -1, true}, {10, 10, true},
        {10, 11, false}, {10, 0, true},  {10, -3, true}, {0, 1, false},
    };
    for (const Case& c : cases) {
        const std::string file =
            "level" + std::to_string(c.level) + "-" + std::to_string(c.priority);
        ASSERT_EQ(setDestination(fileUrl(file.c_str())), 0);
        // The cases for level -1 come first and rely on the level a new logger starts with; once a
        // later case has set another level, it is not put back.
        if (c.level != -1) {
            ASSERT_EQ(setLevel(c.level), 0);
        }
        EXPECT_EQ(writeFixed("test", c.priority, "m"), 0);
        ASSERT_EQ(setDestination(nullptr), 0);
        // A dropped item leaves only header and end line, while writeItem answers 0 either way.
        const std::string expected =
            traceHeader + (c.written ? fixedItem("test", c.priority, "m") : "") + "</trace>\n";
        EXPECT_EQ(readFile(path(file.c_str())), expected) << c.level << " " << c.priority;
    }
}

TEST_F(LoggingTest, WithoutALoggerWritersAndControllersGetZero) {
    // The logger still exists but is no longer found in role 0, so calls end at the lookup. That
    // is why "nonsense" gives 0 here and not -5, and why the level stays at -1.
    ASSERT_EQ(unregisterPerformer(instance, 0, logger), 0);
    EXPECT_EQ(setLevel(10), 0);
    EXPECT_EQ(setDestination("nonsense"), 0);
    EXPECT_EQ(log("shell", 1, "nobody listens"), 0);
    EXPECT_EQ(context()->level, -1);
}

TEST_F(LoggingTest, ControllerAndWriterGiveTheLoggersAnswers) {
    EXPECT_EQ(setDestination("no url here"), -5);
    EXPECT_EQ(setLevel(3), 0);
    EXPECT_EQ(context()->level, 3);
    // Priority 1 passes level 3, and the item then ends at the check for a destination, which also
    // answers 0.
    EXPECT_EQ(log("shell", 1, "no destination"), 0);
}

} // namespace
} // namespace logging_test
