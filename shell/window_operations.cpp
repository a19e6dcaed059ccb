// What the modes do to the window: full screen, the OK button, the introduction page, help,
// error messages and redraws.
#include <cstdint>
#include <cstdio>
#include <string>

#include "orvik/text.h"
#include "orvik/whole_file.h"
#include "shell.h"

namespace orvik {
namespace {

// Carries out what the modes and commands ask of the main window. Full screen is a pair:
// fullScreenOn stores the rectangle that fullScreenOff moves the window back to, with
// fullScreenApplied telling whether there is anything to undo. The remaining functions open and
// close the introduction, show help and errors, and ask for redraws. Texts come in as UTF-8 and
// are converted just before the platform call.
constexpr int htmlViewId = 10;
constexpr size_t longestPath = 1024;

} // namespace

void storeWindowRectangle(ShellState& s) {
    PlatformRect rect{};
    windowGetRect(s.window, &rect);
    geometryInitObject(&s.windowRectangle.header, geometryKindRectangle, geometryTypeScreen);
    geometrySetScalar(&s.windowRectangle.header, 0, rect.left);
    geometrySetScalar(&s.windowRectangle.header, 1, rect.top);
    // Stored as the last pixel inside, not the first outside. A window from 10 to 250 is kept as
    // 10 and 249, and fullScreenOff gets its width back as 249 - 10 + 1 = 240.
    geometrySetScalar(&s.windowRectangle.header, 2, rect.right - 1);
    geometrySetScalar(&s.windowRectangle.header, 3, rect.bottom - 1);
}

void fullScreenOn() {
    ShellState& s = shell();
    // Must come before the switch to full screen, which changes the rectangle being stored.
    storeWindowRectangle(s);
    putConfig(componentToolBar, config::viewerHide, 1);
    putConfig(componentListView, config::viewerHide, 1);
    windowSetFullScreen(s.window, 1);
    windowShow(s.window, 1);
    s.fullScreenApplied = true;
}

void fullScreenOff() {
    ShellState& s = shell();
    // A window that is not full screen stays where the user put it.
    if (s.fullScreenApplied) {
        // Hidden while its state, place and size change; the windowShow near the end brings it
        // back.
        windowShow(s.window, 0);
        windowSetFullScreen(s.window, 0);
        const GeometryObject* r = &s.windowRectangle.header;
        const int left = static_cast<int>(geometryGetScalar(r, 0));
        const int top = static_cast<int>(geometryGetScalar(r, 1));
        windowMove(s.window, left, top, static_cast<int>(geometryGetScalar(r, 2)) - left + 1,
                   static_cast<int>(geometryGetScalar(r, 3)) - top + 1);
        s.fullScreenApplied = false;
    }
    putConfig(componentToolBar, config::viewerHide, 0);
    putConfig(componentListView, config::viewerHide, 0);
    windowShow(s.window, 1);
    windowBringToFront(s.window, 0);
}

// fullScreen is what is wanted and fullScreenApplied what has been done to the window.
void applyFullScreen() {
    if (shell().fullScreen) {
        fullScreenOn();
    } else {
        fullScreenOff();
    }
}

void showOkButton(bool show) { windowShowOkButton(shell().window, show ? 1 : 0); }

void toggleIntroduction() {
    ShellState& s = shell();
    // An open view is the whole state of the toggle: the pointer must be reset when it is
    // destroyed, or the next call would destroy it again.
    if (s.htmlView != nullptr) {
        windowDestroy(s.htmlView);
        s.htmlView = nullptr;
        return;
    }
    PlatformRect client{};
    windowGetClientRect(s.window, &client);
    s.htmlView = htmlViewCreate(s.window, htmlViewId, &client);
    if (s.htmlView == nullptr) return;
    const std::string path = s.programDirectory + "/intro.htm";
    if (path.size() > longestPath) return;
    std::string page;
    // If the page cannot be read, the view stays open and empty, and the next call removes it.
    if (orvik::readWholeFile(path.c_str(), SIZE_MAX, &page) != orvik::FileRead::done) return;
    htmlViewClear(s.htmlView);
    htmlViewAddText(s.htmlView, page.data(), static_cast<int>(page.size()));
    htmlViewEndOfSource(s.htmlView);
}

void showHelp(const char* topic) {
    const ShellState& s = shell();
    std::string file = "OrvikBE.htm";
    if (!s.helpDirectory.empty()) file = s.helpDirectory + "/" + file;
    // Kept in a variable so that its characters last through the call below. A null topic is
    // passed on as null, not as an empty text.
    const std::u16string wideTopic =
        topic != nullptr ? orvik::text::toUtf16(topic) : std::u16string();
    helpShow(orvik::text::toUtf16(file).c_str(), topic != nullptr ? wideTopic.c_str() : nullptr);
}

void showError(const char* text) {
    messageBeep(beepExclamation);
    messageBoxShow(shell().window, orvik::text::toUtf16(text).c_str(), u"Orvik",
                   messageBoxOk | messageBoxIconExclamation);
}

void redrawWindow() {
    // Without a window there is nothing to redraw, so callers need not check first.
    if (shell().window != nullptr) windowInvalidate(shell().window, nullptr, 0);
}

} // namespace orvik
