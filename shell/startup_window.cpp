// Start-up stage 1: the one main window "Orvik BE", its accelerator, the program directory
// and the size of a screen pixel on the ground.
#include <string>

#include "orvik/text.h"
#include "shell.h"
#include "shell_records.h"

namespace orvik {
namespace {

const char16_t windowClassName[] = u"Orvik BE";

const PlatformAccelerator accelerators[] = {
    {acceleratorControl, 'Q', commandQuit},
    {acceleratorControl, 'M', commandMarkPositionKey},
    {acceleratorControl, 'O', commandGetMapKey},
    {acceleratorControl, keyPlusEquals, commandZoomInKey},
    {acceleratorControl | acceleratorShift, keyPlusEquals, commandZoomInKey},
    {acceleratorControl, keyAdd, commandZoomInKey},
    {acceleratorControl, keyMinus, commandZoomOutKey},
    {acceleratorControl, keySubtract, commandZoomOutKey},
    {0, keyEscape, commandLeaveKey},
};

// The lock makes "is one running? if not, publish mine" one step across processes, so two
// programs started together end with exactly one running.
class StartupLock {
public:
    StartupLock() : lock_(userLockAcquire(windowClassName)) {}
    ~StartupLock() {
        if (lock_ != nullptr) userLockRelease(lock_);
    }
    StartupLock(const StartupLock&) = delete;
    StartupLock& operator=(const StartupLock&) = delete;

private:
    PlatformUserLock* lock_;
};

bool findProgramDirectory(ShellState& s) {
    char16_t path[1025] = {};
    if (systemProgramPath(path, 1025) < 0) return false;
    std::string full = orvik::text::toUtf8(path);
    const size_t slash = full.find_last_of("/\\");
    s.programDirectory = slash == std::string::npos ? std::string() : full.substr(0, slash);
    return true;
}

std::int64_t computeDegreesPerPixel(PlatformWindow* window) {
    int x = 0;
    int y = 0;
    if (PlatformDc* dc = windowGetDc(window)) {
        x = dcGetDeviceCaps(dc, capLogicalPixelsX);
        y = dcGetDeviceCaps(dc, capLogicalPixelsY);
        windowReleaseDc(window, dc);
    }
    // A display that reports no density is taken as the common 96 pixels per inch.
    if (x <= 0) x = 96;
    if (y <= 0) y = 96;
    const double millimetres = (25.4 / y + 25.4 / x) * 0.5;
    return geometryConvertDistanceToDegree(millimetres * 0.001);
}

} // namespace

int startMainWindow() {
    ShellState& s = shell();
    {
        StartupLock lock;
        if (remoteWindowExists(windowClassName)) {
            remoteWindowBringToFront(windowClassName);
            return kalmoAnotherInstance;
        }

        const PlatformWindowClass windowClass{windowClassName, windowProcedure,
                                              classStyleRedrawOnResize, platformRgb(255, 255, 255),
                                              1};
        if (!windowClassRegister(&windowClass)) return kalmoFailed;

        s.window = windowCreate(windowClassName, windowClassName, windowStyleVisible, windowDefault,
                                windowDefault, windowDefault, windowDefault, nullptr, 0, 0);
        if (s.window == nullptr) return kalmoNotFound;
        windowPublish(s.window);
    }
    windowShow(s.window, s.showCommand);
    windowUpdate(s.window);

    s.accelerators = acceleratorsCreate(
        accelerators, static_cast<int>(sizeof accelerators / sizeof accelerators[0]));
    windowAssignAppButtons(s.window);

    s.fullScreen = false;
    storeWindowRectangle(s);
    notePlacementAtStart();
    if (!findProgramDirectory(s)) return kalmoFailed;
    s.degreesPerPixel = computeDegreesPerPixel(s.window);
    s.mouseCaptured = false;
    return kalmoOk;
}

} // namespace orvik
