// The shell's main window as the bars' tests need it: a top-level window of the platform that
// can carry the tool strip and the list, and that forwards its children's notifications to the
// components as event 11 the way the shell does, waiting for the answer.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "standin.h"

namespace bars_test {

// Gives the platform a private runtime folder and brings it up; once per process.
void bringUpPlatform();

class TestMainWindow {
public:
    // Notifications go to the stand-in's event bus when forwardTo is given.
    explicit TestMainWindow(orvik_standin::StandIn* forwardTo = nullptr, int width = 240,
                            int height = 320);
    ~TestMainWindow();
    TestMainWindow(const TestMainWindow&) = delete;
    TestMainWindow& operator=(const TestMainWindow&) = delete;

    PlatformWindow* handle() const { return window_; }
    // From now on notifications are answered 0 without being forwarded.
    void stopForwarding() { forwardTo_ = nullptr; }
    // Notifications that were forwarded but whose sync signal nobody set.
    int unansweredNotifications() const { return unanswered_; }

    // The window class's procedure.
    static PlatformWord procedure(PlatformWindow* window, unsigned message, PlatformWord first,
                                  PlatformWord second);

private:
    PlatformWord forward(unsigned message, PlatformWord first, PlatformWord second);

    orvik_standin::StandIn* forwardTo_;
    PlatformWindow* window_ = nullptr;
    int unanswered_ = 0;
};

// Loads the bar plug-in name into standIn as the shell does: over window (its
// "orvikWindowHandle"), hidden with no position or size, then extra; joined to logging, drawing
// and events, and started.
::testing::AssertionResult startBarComponent(orvik_standin::StandIn& standIn,
                                             const TestMainWindow& window, const char* name,
                                             std::initializer_list<ComponentConfigPair> extra,
                                             Performer** component);

// The main window and the stand-in application that a bar plug-in's tests start it in.
class BarTest : public ::testing::Test {
protected:
    // Makes the window and the stand-in, then startBarComponent.
    ::testing::AssertionResult startBar(const char* name,
                                        std::initializer_list<ComponentConfigPair> extra,
                                        Performer** component);
    void TearDown() override {
        standIn.reset();
        window.reset();
    }

    std::unique_ptr<TestMainWindow> window;
    std::unique_ptr<orvik_standin::StandIn> standIn;
};

// What a popup menu offered and where it was shown, and the command to answer with.
struct MenuSeen {
    int answer = 0;
    int calls = 0;
    std::vector<std::string> labels; // of the last menu shown
    std::vector<int> commands;
    unsigned flags = 0;
    int x = 0;
    int y = 0;
};

// A menu hook (hookMenu) that records into the MenuSeen given as user and answers its command.
int answerMenu(void* user, PlatformMenu* menu, unsigned flags, int x, int y);

// The window's text as UTF-8 (ASCII texts in these tests).
std::string textOf(PlatformWindow* window);
std::string narrow(const char16_t* text);
// A child's rectangle relative to its parent's client area.
PlatformRect rectInParent(PlatformWindow* child);

} // namespace bars_test
