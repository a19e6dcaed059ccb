// A logging instance wired as the shell wires it: Kalmo's logger in role 0 and one performer
// of the shell's kind as controller and writer.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "kalmo/concurrency.h"
#include "kalmo/logging.h"

namespace logging_test {

// Builds a complete logging instance for each test in a temporary directory of its own and takes
// it down again. SetUp registers the logger in role 0 and one shell performer in roles 1 and 2,
// whose tables the helpers call. setDestination, setLevel and log take the whole way through the
// interaction, while writeFixed goes straight to the logger's table to choose the time. A file
// that cannot be opened reads as empty text, so readFile alone does not tell a missing file from
// an empty one.
inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline const std::string traceHeader =
    "<?xml version=\"1.0\"?>\n<!DOCTYPE trace SYSTEM \"trace.dtd\">\n<trace>\n";

class LoggingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(initConcurrency(), 0); }

    void SetUp() override {
        // An array and not a pointer to a literal, because mkdtemp writes the final name into it.
        char pattern[] = "/tmp/orvik-logging-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = pattern;
        interaction = loggingInteractionInit();
        ASSERT_NE(interaction, nullptr);
        instance = interaction->produce(interaction, 0);
        ASSERT_NE(instance, nullptr);
        logger = generateLogger(instance);
        ASSERT_NE(logger, nullptr);
        ASSERT_EQ(registerPerformer(instance, 0, logger), 0);
        shell = generateLoggingPerformer(instance, "AppMainLoggingPerformer", 0, nullptr,
                                         &controller, &writer);
        ASSERT_NE(shell, nullptr);
        ASSERT_EQ(registerPerformer(instance, 1, shell), 0);
        ASSERT_EQ(registerPerformer(instance, 2, shell), 0);
    }

    void TearDown() override {
        // Tests that delete the logger themselves must set this to null, or it would be deleted
        // twice.
        if (logger) {
            EXPECT_EQ(deleteLogger(instance, logger), 0);
        }
        EXPECT_EQ(deleteLoggingPerformer(instance, shell), 0);
        // Only after the performers are deleted, and before the interaction is freed, since the
        // call goes through it.
        EXPECT_EQ(interaction->dump(instance), 0);
        std::free(interaction);
        std::system(("rm -rf '" + directory + "'").c_str());
    }

    std::string path(const char* name) const { return directory + "/" + name; }
    std::string fileUrl(const char* name) const { return "file:" + path(name); }

    int setDestination(const char* destination) {
        return controller.setDestination(shell, destination);
    }
    // For built URLs; a plain nullptr still picks the overload above, which clears the
    // destination.
    int setDestination(const std::string& destination) {
        return setDestination(destination.c_str());
    }
    int setLevel(int level) { return controller.setLevel(shell, level); }
    int log(const char* from, int priority, const char* message) {
        return writer.log(shell, from, priority, message);
    }

    // Kalmo's logger entries, called with a fixed time: 2026-12-18 (a Friday) 09:05:03.070.
    int writeFixed(const char* from, int priority, const char* message) {
        // The weekday stands between month and day: 5 is Friday, 18 the day of the month.
        CalendarTime time{2026, 12, 5, 18, 9, 5, 3, 70};
        std::uint32_t words[4];
        loggingPackTime(time, words);
        auto* table = static_cast<LoggingPerformerData*>(logger->data)->logger;
        return table->writeItem(logger, from, words[0], words[1], words[2], words[3], priority,
                                message);
    }

    LoggerContext* context() const { return reinterpret_cast<LoggerContext*>(logger->context); }

    std::string directory;
    Interaction* interaction = nullptr;
    InteractionInstance* instance = nullptr;
    Performer* logger = nullptr;
    // Both begin empty, so a test can tell that generateLoggingPerformer filled them. The shell's
    // data points at them, so they must outlive the shell.
    LoggingControllerTable controller{};
    LoggingWriterTable writer{};
    Performer* shell = nullptr;
};

// Puts the texts in as they are, so callers must pass them already escaped. The priority keeps its
// sign here, unlike in the debugger output.
inline std::string fixedItem(const std::string& from, int priority, const std::string& message) {
    return "<item>\n<from>" + from + "</from>\n<at>2026/12/18 9:5:3.70</at>\n<priority>" +
           std::to_string(priority) + "</priority>\n<message>" + message + "</message>\n</item>\n";
}

} // namespace logging_test
