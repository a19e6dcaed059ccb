// Whole files: read as they are, refused past the cap, and a file that is not there.
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <unistd.h>

#include "orvik/whole_file.h"

namespace {

TEST(WholeFile, readsEveryByteUpToTheCapAndRefusesOneMore) {
    const std::string path = testing::TempDir() + "whole-" + std::to_string(getpid());
    // Longer than one buffer, with a zero byte inside.
    std::string content(200000, 'x');
    content[70000] = '\0';
    std::ofstream(path, std::ios::binary) << content;
    std::string bytes;
    EXPECT_EQ(orvik::readWholeFile(path.c_str(), content.size(), &bytes), orvik::FileRead::done);
    EXPECT_EQ(bytes, content);
    EXPECT_EQ(orvik::readWholeFile(path.c_str(), content.size() - 1, &bytes),
              orvik::FileRead::tooLarge);
    std::remove(path.c_str());
    errno = 0;
    EXPECT_EQ(orvik::readWholeFile(path.c_str(), content.size(), &bytes),
              orvik::FileRead::cannotOpen);
    EXPECT_EQ(errno, ENOENT);
    // A folder opens but cannot be read as a file.
    EXPECT_EQ(orvik::readWholeFile(testing::TempDir().c_str(), 100, &bytes),
              orvik::FileRead::cannotRead);
}

} // namespace
