// Shared by the platform tests: a private runtime folder and the layer brought up once.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "removed_at_exit.h"

namespace platformtest {

inline void bringUp() {
    static bool done = false;
    if (done) return;
    const std::string folder = orvik_test::folderRemovedAtExit("platform-test");
    if (!folder.empty()) setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    ASSERT_EQ(platformInitialise(), 0);
    done = true;
}

struct Recorded {
    PlatformWindow* window;
    unsigned message;
    PlatformWord first;
    PlatformWord second;
};

// A window procedure that writes down what it is given.
inline std::vector<Recorded>& journal() {
    static std::vector<Recorded> entries;
    return entries;
}

inline PlatformWord recordingProcedure(PlatformWindow* window, unsigned message, PlatformWord first,
                                       PlatformWord second) {
    journal().push_back({window, message, first, second});
    return windowDefaultProcedure(window, message, first, second);
}

inline std::vector<Recorded> recordedOf(unsigned message) {
    std::vector<Recorded> found;
    for (const Recorded& r : journal())
        if (r.message == message) found.push_back(r);
    return found;
}

inline const char16_t* recordingClass() {
    static bool registered = false;
    if (!registered) {
        PlatformWindowClass c{u"PlatformTestRecorder", &recordingProcedure, classStyleDoubleClicks,
                              0xFFFFFF, 1};
        windowClassRegister(&c);
        registered = true;
    }
    return u"PlatformTestRecorder";
}

// A visible top-level window of the recording class at the screen's origin.
inline PlatformWindow* recordingWindow(const char16_t* title, int width, int height) {
    return windowCreate(recordingClass(), title, windowStyleVisible, 0, 0, width, height, nullptr,
                        0, 0);
}

inline std::u16string u16(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

} // namespace platformtest
