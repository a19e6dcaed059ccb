// The Qt application behind the layer, the user-interface thread and text conversions.
#include <QApplication>
#include <QEvent>

#include <cstdlib>

#include "internal.h"
#include "platform/system.h"

namespace platform {

class WakeObject : public QObject {
public:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User) {
            {
                std::lock_guard<std::mutex> lock(state().mutex);
                state().wakePending = false;
            }
            // The top-level loop takes messages itself; modal loops (Qt's) need them handed out.
            if (state().modalDepth > 0) dispatchReady(false);
            return true;
        }
        return QObject::event(event);
    }
};

State& state() {
    static State* instance = new State; // outlives every static destructor that might post
    return *instance;
}

bool onUiThread() { return state().up && std::this_thread::get_id() == state().uiThread; }

bool ensureUp() {
    State& s = state();
    if (s.up) return true;
    if (QCoreApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "orvik";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        s.ownsApplication = true;
    } else if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return false;
    }
    s.uiThread = std::this_thread::get_id();
    s.wake = new WakeObject;
    s.up = true;
    return true;
}

bool isLive(PlatformWindow* window) {
    if (window == nullptr) return false;
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().live.count(window) != 0;
}

void wakeLoop() {
    State& s = state();
    // Posted under the lock, so that the shut-down cannot take the receiver away meanwhile.
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.wakePending || s.wake == nullptr) return;
    s.wakePending = true;
    QCoreApplication::postEvent(s.wake, new QEvent(QEvent::User));
}

QString toQString(const char16_t* text, int length) {
    if (text == nullptr) return QString();
    if (length < 0) return QString::fromUtf16(text);
    return QString::fromUtf16(text, length);
}

int copyOut(const QString& text, char16_t* buffer, int capacity) {
    const int length = static_cast<int>(text.size());
    if (buffer != nullptr && capacity > 0) {
        const int n = length < capacity - 1 ? length : capacity - 1;
        for (int i = 0; i < n; ++i) buffer[i] = text.at(i).unicode();
        buffer[n] = 0;
    }
    return length;
}

std::u16string toU16(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                          static_cast<std::size_t>(text.size()));
}

QColor toQColor(PlatformColour colour) {
    return QColor((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF);
}

QRect toQRect(const PlatformRect& rect) {
    return QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

PlatformRect fromQRect(const QRect& rect) {
    return PlatformRect{rect.left(), rect.top(), rect.left() + rect.width(),
                        rect.top() + rect.height()};
}

} // namespace platform

PLATFORM_API int platformInitialise() { return platform::ensureUp() ? 0 : -1; }

PLATFORM_API int platformShutDown() {
    using namespace platform;
    State& s = state();
    if (!onUiThread()) return -1;
    // Qt's objects must all go while the application object still stands; the exit handlers
    // run after it, in no order we choose.
    helpClose();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        delete s.wake;
        s.wake = nullptr;
    }
    s.up = false;
    if (s.ownsApplication) {
        delete QCoreApplication::instance();
        s.ownsApplication = false;
    }
    return 0;
}
