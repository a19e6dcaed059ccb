// Scratch files of a test program that go when the program ends: each of the suite's many
// test processes would otherwise leave its own in /tmp.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <unistd.h>

namespace orvik_test {

// Removes the path, with all it holds, when the program exits.
inline void removeAtExit(const std::string& path) {
    static std::mutex mutex;
    static std::vector<std::string>* paths = nullptr;
    std::lock_guard lock(mutex);
    if (paths == nullptr) {
        // Never destroyed, so that it still exists when the exit handler runs.
        paths = new std::vector<std::string>;
        std::atexit([] {
            std::error_code ignored;
            for (const std::string& each : *paths) std::filesystem::remove_all(each, ignored);
        });
    }
    paths->push_back(path);
}

// A private folder /tmp/<prefix>-XXXXXX, removed when the program exits; empty when it could
// not be made.
inline std::string folderRemovedAtExit(const std::string& prefix) {
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return std::string();
    removeAtExit(pattern);
    return pattern;
}

} // namespace orvik_test
