// The command lines other processes send to a published window.
#include <gtest/gtest.h>

#include <string>

#include "remote_command.h"

using platform::RemoteCommand;

// Checks that a line counts as a command only if it is exactly one lower-case word once
// surrounding blanks and a trailing carriage return are gone. The given length decides where it
// ends, so a zero byte inside makes it unknown, as does a null pointer.
TEST(PlatformRemoteCommand, OnlyTheThreeWordsAreCommands) {
    const struct {
        std::string line;
        RemoteCommand command;
    } cases[] = {
        {"ping", RemoteCommand::ping},
        {"front", RemoteCommand::front},
        {"close\r", RemoteCommand::close},
        {"  close ", RemoteCommand::close},
        {"Close", RemoteCommand::unknown},
        {"closed", RemoteCommand::unknown},
        {"", RemoteCommand::unknown},
        {std::string("clo\0se", 6), RemoteCommand::unknown},
        {"front close", RemoteCommand::unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::remoteCommandParse(c.line.data(), c.line.size()), c.command) << c.line;
    EXPECT_EQ(platform::remoteCommandParse(nullptr, 4), RemoteCommand::unknown);
}
