// A program that runs only once per user: the lock makes "is one running? if not, publish
// mine" atomic. Exit 4 when another one runs (brought to the front), 0 after being closed.
#include "platform/platform.h"

namespace {

PlatformWord procedure(PlatformWindow* window, unsigned message, PlatformWord first,
                       PlatformWord second) {
    if (message == messageClose) {
        messagePostQuit(0);
        return 0;
    }
    return windowDefaultProcedure(window, message, first, second);
}

} // namespace

int main() {
    if (platformInitialise() != 0) return 1;
    const char16_t* name = u"PlatformTestInstance";
    PlatformUserLock* lock = userLockAcquire(name);
    if (lock == nullptr) return 2;
    if (remoteWindowExists(name)) {
        const int front = remoteWindowBringToFront(name);
        userLockRelease(lock);
        return front == 0 ? 4 : 5;
    }
    PlatformWindowClass windowClass{name, &procedure, 0, 0xFFFFFF, 1};
    windowClassRegister(&windowClass);
    PlatformWindow* window =
        windowCreate(name, name, windowStyleVisible, 0, 0, 50, 50, nullptr, 0, 0);
    const int published = window != nullptr ? windowPublish(window) : -1;
    userLockRelease(lock);
    if (published != 0) return 3;
    PlatformMessage message;
    while (messageGet(&message) > 0) messageDispatch(&message);
    return static_cast<int>(message.first);
}
