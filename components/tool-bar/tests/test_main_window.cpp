// The bars' test main window, its forwarding of notifications, and reading controls back.
#include "test_main_window.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "kalmo.h"
#include "orvik/records.h"
#include "removed_at_exit.h"

namespace bars_test {
namespace {

const char16_t* const className = u"BarsTestMain";

using orvik::NotificationRequest;

// Long enough for any handler on this thread; the wait only keeps a broken test from hanging.
constexpr std::int32_t answerBound = 2000000000;

} // namespace

// Later calls return at once, so each window may call this without registering the class twice.
void bringUpPlatform() {
    static bool done = false;
    if (done) return;
    const std::string folder = orvik_test::folderRemovedAtExit("bars-test");
    // Must precede platformInitialise, so that the platform comes up with the private folder. If
    // no folder could be made, the variable keeps its value.
    if (!folder.empty()) setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    platformInitialise();
    PlatformWindowClass windowClass{className, &TestMainWindow::procedure, classStyleRedrawOnResize,
                                    platformRgb(255, 255, 255), 1};
    windowClassRegister(&windowClass);
    done = true;
}

TestMainWindow::TestMainWindow(orvik_standin::StandIn* forwardTo, int width, int height)
    : forwardTo_(forwardTo) {
    bringUpPlatform();
    window_ = windowCreate(className, u"Orvik BE", windowStyleVisible, 0, 0, width, height, nullptr,
                           0, reinterpret_cast<PlatformWord>(this));
    // The object is attached after windowCreate has returned, so procedure must cope with a window
    // that carries none yet.
    if (window_ != nullptr) windowSetUserData(window_, reinterpret_cast<PlatformWord>(this));
}

TestMainWindow::~TestMainWindow() {
    // The window may already have been destroyed by other means, so its validity is checked too.
    if (window_ != nullptr && windowIsValid(window_)) {
        // Detached before the destroy, so that messages sent during it go to the default procedure
        // and not to an object that is ending.
        windowSetUserData(window_, 0);
        windowDestroy(window_);
    }
    // Handles what is still queued before the next test makes its window.
    messagePump();
}

PlatformWord TestMainWindow::procedure(PlatformWindow* window, unsigned message, PlatformWord first,
                                       PlatformWord second) {
    auto* self = reinterpret_cast<TestMainWindow*>(windowGetUserData(window));
    if (self != nullptr && message == messageNotify && self->forwardTo_ != nullptr)
        return self->forward(message, first, second);
    return windowDefaultProcedure(window, message, first, second);
}

PlatformWord TestMainWindow::forward(unsigned message, PlatformWord first, PlatformWord second) {
    // The request lives on this stack frame and handlers get its address, which is why the wait
    // below must come before the return. Its result starts at 0, the answer if no handler writes
    // one.
    NotificationRequest request{static_cast<KalmoWord>(message), first, second, 0,
                                createSyncSignal(0, 0)};
    if (request.signal == nullptr) return 0;
    forwardTo_->distribute(eventControlNotification, reinterpret_cast<KalmoWord>(&request));
    // A non-zero return means that the signal was not received in time; it is counted, and the
    // result is still handed back.
    if (receiveSyncSignal(answerBound, request.signal) != 0) ++unanswered_;
    deleteSyncSignal(request.signal);
    return request.result;
}

// Each unit outside ASCII becomes one '?', so a surrogate pair gives two. Null gives an empty
// string.
std::string narrow(const char16_t* text) {
    std::string out;
    for (; text != nullptr && *text != 0; ++text)
        out.push_back(*text < 0x80 ? static_cast<char>(*text) : '?');
    return out;
}

std::string textOf(PlatformWindow* window) {
    char16_t buffer[512] = {};
    // The marker tells a failed read from a control whose text is empty.
    if (windowGetText(window, buffer, 512) < 0) return "<none>";
    return narrow(buffer);
}

// Only the corner is converted from screen to client coordinates; width and height carry over from
// the window rectangle.
PlatformRect rectInParent(PlatformWindow* child) {
    PlatformRect outer{};
    windowGetRect(child, &outer);
    PlatformPoint corner{outer.left, outer.top};
    windowScreenToClient(windowGetParent(child), &corner);
    return PlatformRect{corner.x, corner.y, corner.x + (outer.right - outer.left),
                        corner.y + (outer.bottom - outer.top)};
}

::testing::AssertionResult startBarComponent(orvik_standin::StandIn& standIn,
                                             const TestMainWindow& window, const char* name,
                                             std::initializer_list<ComponentConfigPair> extra,
                                             Performer** component) {
    using orvik_standin::Kind;
    // Set before the load, so that the component can find its main window from the beginning.
    standIn.setApplicationValue("orvikWindowHandle", reinterpret_cast<KalmoWord>(window.handle()));
    std::vector<ComponentConfigPair> pairs = {
        {"viewerPosition", 0}, {"viewerSize", 0}, {"viewerHide", 1}, {"viewerVisibilityLevel", 1}};
    // The caller's pairs follow the common ones in the order given.
    pairs.insert(pairs.end(), extra);
    const int loaded = standIn.load(name, component, pairs.data(), static_cast<int>(pairs.size()));
    if (loaded != 0 || *component == nullptr)
        return ::testing::AssertionFailure() << name << " not loaded: " << loaded;
    // All three interactions must be joined before the start; the first refusal ends the attempt
    // and is named by its number.
    for (Kind kind : {Kind::logging, Kind::drawing, Kind::events})
        if (standIn.join(*component, kind).performer == nullptr)
            return ::testing::AssertionFailure()
                   << name << " refused interaction " << static_cast<int>(kind);
    const int started = standIn.startComponent(*component);
    if (started != 0) return ::testing::AssertionFailure() << name << " not started: " << started;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult BarTest::startBar(const char* name,
                                             std::initializer_list<ComponentConfigPair> extra,
                                             Performer** component) {
    window = std::make_unique<TestMainWindow>();
    if (window->handle() == nullptr) return ::testing::AssertionFailure() << "no main window";
    standIn = std::make_unique<orvik_standin::StandIn>();
    if (!standIn->ok()) return ::testing::AssertionFailure() << "the stand-in is not ready";
    return startBarComponent(*standIn, *window, name, extra, component);
}

int answerMenu(void* user, PlatformMenu* menu, unsigned flags, int x, int y) {
    auto* seen = static_cast<MenuSeen*>(user);
    ++seen->calls;
    // Labels and commands describe the last menu only, while calls keeps adding up.
    seen->labels.clear();
    seen->commands.clear();
    for (int i = 0; i < menuGetItemCount(menu); ++i) {
        char16_t text[128] = {};
        menuGetItemText(menu, i, text, 128);
        seen->labels.push_back(narrow(text));
        seen->commands.push_back(menuGetItemCommand(menu, i));
    }
    seen->flags = flags;
    seen->x = x;
    seen->y = y;
    // This becomes the user's choice; 0 stands for closing the menu without one.
    return seen->answer;
}

} // namespace bars_test

// The font library keeps its caches until the process ends; that is not ours to free. Every
// test that makes this window draws text, so the suppression lives with it.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    // LeakSanitizer looks this function up by name, hence the C linkage and the attributes that
    // keep it visible. One pattern stands on each line.
    return "leak:libfontconfig.so\n";
}
