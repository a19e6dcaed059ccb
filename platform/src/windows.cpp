// Window classes, window lifetimes, geometry, painting and invalidation.
#include <algorithm>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include "internal.h"

namespace platform {
namespace {

// Creates, lays out, paints and destroys PlatformWindow objects on top of Qt widgets. The frame is
// a window's outer widget and the client its drawing area; for a child made by windowCreate they
// are one widget. A new size goes through layoutFrame and syncClientSize, which renew the backing
// image and mark areas invalid, and windowBeginPaint later collects that region. The mutex in
// State guards the live set, the posted messages and the invalid regions, because windowInvalidate
// and windowSetText also serve other threads. A procedure may destroy its own window, so
// windowCreate checks isLive before it hands the pointer out.
constexpr int okStripHeight = 24;
// A top-level window that asks for no size gets this much of a larger screen.
constexpr int defaultWidth = 1024;
constexpr int defaultHeight = 768;

// A widget can outlive its PlatformWindow until deleteLater takes effect. Clearing the property
// keeps the freed pointer from being read back from it.
void unbind(QWidget* widget) {
    if (widget == nullptr) return;
    widget->setProperty("platformWindow", QVariant::fromValue(static_cast<void*>(nullptr)));
}

// The window hears messageDestroy first, while its children, timers and widgets still exist, and
// the children follow. root marks the window the call started from.
void destroyRecursive(PlatformWindow* w, bool root) {
    State& s = state();
    callProcedure(w, messageDestroy, 0, 0);
    // A copy, because each child removes itself from w->children. The isLive test covers a child
    // whose sibling's procedure has already destroyed it.
    const std::vector<PlatformWindow*> children = w->children;
    for (PlatformWindow* child : children)
        if (isLive(child)) destroyRecursive(child, false);
    for (auto& timer : w->timers) delete timer.second;
    w->timers.clear();
    // These shared pointers would otherwise go on pointing at freed memory.
    if (s.capture == w) s.capture = nullptr;
    if (s.appButtons == w) s.appButtons = nullptr;
    if (s.lastFocus == w) s.lastFocus = nullptr;
    {
        // Leaving the live set and dropping the queued messages happen under one lock, so no other
        // thread sees the window gone with its messages still waiting.
        std::lock_guard<std::mutex> lock(s.mutex);
        s.live.erase(w);
        for (auto it = s.posted.begin(); it != s.posted.end();)
            it = it->window == w ? s.posted.erase(it) : it + 1;
    }
    if (w->parent != nullptr) {
        auto& siblings = w->parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), w), siblings.end());
        if (w->parent->toolStrip == w) w->parent->toolStrip = nullptr;
    }
    controlRelease(w);
    delete w->publisher;
    w->publisher = nullptr;
    unbind(w->client);
    unbind(w->frame);
    if (w->frame != nullptr) {
        // Cuts the connections from the widgets' signals, whose receivers could still hold w.
        w->frame->disconnect();
        if (w->client != nullptr && w->client != w->frame) w->client->disconnect();
        // Only the root's frame is deleted here; the frames below it are its Qt children and go
        // with it.
        if (root) {
            w->frame->hide();
            w->frame->deleteLater(); // the widget may be inside one of its own event handlers
        }
    }
    // Has to come last, as every step above still reads w.
    delete w;
}

} // namespace

// Only registers the window, in the live set and in its parent's list; the caller must still
// attach frame and client. parent must be null or live, since it is used unchecked.
PlatformWindow* makeWindow(WindowKind kind, PlatformWindow* parent, int id, unsigned style) {
    auto* w = new (std::nothrow) PlatformWindow;
    if (w == nullptr) return nullptr;
    w->kind = kind;
    w->parent = parent;
    w->id = id;
    w->style = style;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        state().live.insert(w);
    }
    if (parent != nullptr) parent->children.push_back(w);
    return w;
}

// The client is preferred, so that a child's position counts from the drawing area and not from
// under the strips.
QWidget* parentWidgetFor(PlatformWindow* parent) {
    if (parent == nullptr) return nullptr;
    return parent->client != nullptr ? parent->client : parent->frame;
}

// Climbs only through windows with windowStyleChild. An owned window has a parent too, but counts
// as its own top level.
PlatformWindow* topLevelOf(PlatformWindow* window) {
    while (window != nullptr && (window->style & windowStyleChild) && window->parent != nullptr)
        window = window->parent;
    return window;
}

// The window must be live, as it is read without a test. It may be gone when the call returns.
PlatformWord callProcedure(PlatformWindow* window, unsigned message, PlatformWord first,
                           PlatformWord second) {
    if (window->procedure != nullptr) return window->procedure(window, message, first, second);
    return windowDefaultProcedure(window, message, first, second);
}

// The backing holds the window's device pixels, so that what is drawn on it at the display's
// ratio reaches the screen pixel for pixel.
void resetBacking(PlatformWindow* w) {
    const QSize size = w->client->size();
    const int ratio = windowRatio(w);
    // A client of 300 by 200 at ratio 2 gets 600 by 400 pixels. An empty client still gets a 1 by
    // 1 area, because a painter cannot work on a null image.
    QImage image(size.expandedTo(QSize(1, 1)) * ratio, QImage::Format_RGB32);
    // Set before painting, so that the painter below works in the window's own units.
    image.setDevicePixelRatio(ratio);
    image.fill(toQColor(w->hasBackground ? w->background : 0xFFFFFF));
    // The old picture is kept at the top left, so parts that are not invalidated need no new
    // painting. Source mode copies the pixels without blending.
    if (!w->backing.isNull()) {
        QPainter p(&image);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, w->backing);
    }
    w->backing = image;
}

void syncClientSize(PlatformWindow* w) {
    if (w->client == nullptr) return;
    const QSize size = w->client->size();
    // Repeated layouts of the same size stop here, so messageSize goes out only on a change.
    // reportedSize is updated before the procedure runs, which also stops a nested call from
    // inside it.
    if (size == w->reportedSize) return;
    const QSize old = w->reportedSize;
    w->reportedSize = size;
    // Controls get no backing and no invalid region here, only the message.
    if (w->kind != WindowKind::control) {
        resetBacking(w);
        std::lock_guard<std::mutex> lock(state().mutex);
        w->clientSize = size;
        const QRect all(QPoint(0, 0), size);
        // A negative old width is the mark windowCreate leaves for a window never sized, and the
        // whole client is then invalid.
        if ((w->classStyle & classStyleRedrawOnResize) || old.width() < 0) {
            w->invalid = QRegion(all);
        } else {
            // Growing from 100 by 80 to 120 by 80 marks only the 20 new columns. Shrinking adds
            // nothing, and the last step cuts off what now lies outside.
            QRegion fresh(all);
            fresh -= QRegion(QRect(QPoint(0, 0), old));
            w->invalid += fresh;
            w->invalid &= QRegion(all);
        }
        w->eraseNeeded = true;
    }
    // The lock ended with the block above. The procedure may call windowInvalidate, which takes
    // the same mutex and would otherwise deadlock.
    wakeLoop();
    HandlerScope scope;
    // Width goes in the low 16 bits and height in the next 16: 800 by 600 is sent as 0x02580320.
    callProcedure(
        w, messageSize, 0,
        static_cast<PlatformWord>((static_cast<unsigned>(size.width()) & 0xFFFFu) |
                                  ((static_cast<unsigned>(size.height()) & 0xFFFFu) << 16)));
}

// Puts the OK strip at the top and the tool strip at the bottom, and gives the client what is
// left. It must run again whenever the frame's size or a strip's visibility changes.
void layoutFrame(PlatformWindow* w) {
    // A window whose frame is its client has nothing to arrange, so only its size is reported.
    if (w->frame == nullptr || w->client == nullptr || w->frame == w->client) {
        if (w->client != nullptr) syncClientSize(w);
        return;
    }
    const int width = w->frame->width();
    const int height = w->frame->height();
    int top = 0;
    // isHidden() and not !isVisible(), because a strip waiting for its window to be shown is not
    // visible yet but needs its room.
    if (w->okStrip != nullptr && !w->okStrip->isHidden()) {
        w->okStrip->setGeometry(0, 0, width, okStripHeight);
        top = okStripHeight;
    }
    int bottom = 0;
    if (w->toolStrip != nullptr && w->toolStrip->frame != nullptr &&
        !w->toolStrip->frame->isHidden()) {
        bottom = toolStripHeight;
        w->toolStrip->frame->setGeometry(0, height - bottom, width, bottom);
        syncClientSize(w->toolStrip);
    }
    // With only the OK strip, a frame 600 high leaves a client 576 high starting at 24. The max
    // keeps a very low frame from giving a negative height.
    w->client->setGeometry(0, top, width, std::max(0, height - top - bottom));
    syncClientSize(w);
}

} // namespace platform

using namespace platform;

PLATFORM_API int windowClassRegister(const PlatformWindowClass* windowClass) {
    if (windowClass == nullptr || windowClass->name == nullptr || !ensureUp()) return 0;
    State& s = state();
    const std::u16string name(windowClass->name);
    // A name already taken is refused and the first registration stays in force.
    if (name.empty() || s.classes.count(name) != 0) return 0;
    // State keeps its own copy of the name, so that the stored class does not point into the
    // caller's buffer.
    s.classNames[name] = name;
    PlatformWindowClass copy = *windowClass;
    copy.name = s.classNames[name].c_str();
    s.classes[name] = copy;
    return 1;
}

// Windows of the class carry on, because windowCreate copied its procedure, style and background
// into them.
PLATFORM_API int windowClassUnregister(const char16_t* name) {
    if (name == nullptr) return 0;
    return state().classes.erase(std::u16string(name)) != 0 ? 1 : 0;
}

// The procedure gets messageSize from the first layout before it gets messageCreate. The result is
// null if the class is unknown, the parent is dead, or the procedure refuses or destroys the
// window.
PLATFORM_API PlatformWindow* windowCreate(const char16_t* className, const char16_t* title,
                                          unsigned style, int x, int y, int width, int height,
                                          PlatformWindow* parent, int id,
                                          PlatformWord createParameter) {
    if (className == nullptr || !ensureUp() || !onUiThread()) return nullptr;
    State& s = state();
    auto found = s.classes.find(std::u16string(className));
    if (found == s.classes.end()) return nullptr;
    const bool child = (style & windowStyleChild) != 0;
    if (child && !isLive(parent)) return nullptr;
    // Without windowStyleChild the parent is an owner and may be null, but a dead one is refused.
    if (parent != nullptr && !isLive(parent)) return nullptr;
    PlatformWindow* w = makeWindow(WindowKind::custom, parent, id, style);
    if (w == nullptr) return nullptr;
    w->className = found->first;
    w->procedure = found->second.procedure;
    w->classStyle = found->second.style;
    w->background = found->second.background;
    w->hasBackground = found->second.hasBackground != 0;
    QRect geometry;
    if (child) {
        // Frame and client are the same widget for a child, which is what layoutFrame tests for.
        w->client = makeClientWidget(parentWidgetFor(parent), w);
        w->frame = w->client;
        geometry =
            QRect(x == windowDefault ? 0 : x, y == windowDefault ? 0 : y,
                  width == windowDefault ? 100 : width, height == windowDefault ? 100 : height);
    } else {
        QWidget* owner = parent != nullptr ? parent->frame : nullptr;
        w->frame = makeFrameWidget(owner, w);
        w->client = makeClientWidget(w->frame, w);
        // A desktop window of its own size, centred on the screen where it is larger; on a
        // small screen it takes the whole of it.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // Inside this block w is a width and hides the window pointer. On a screen 1920 wide
        // starting at 0, the default is 1024 placed at (1920 - 1024) / 2 = 448; on one 800 wide it
        // is 800 placed at 0.
        const int w = width == windowDefault ? std::min(defaultWidth, screen.width()) : width;
        const int h = height == windowDefault ? std::min(defaultHeight, screen.height()) : height;
        geometry = QRect(x == windowDefault ? screen.left() + (screen.width() - w) / 2 : x,
                         y == windowDefault ? screen.top() + (screen.height() - h) / 2 : y, w, h);
    }
    w->frame->setWindowTitle(toQString(title));
    w->frame->setGeometry(geometry);
    // No real size equals this, so the layout that follows reports the first size, even an empty
    // one.
    w->reportedSize = QSize(-1, -1);
    layoutFrame(w);
    // A procedure refuses the window by answering -1. windowDestroy tests isLive itself, so it
    // does not matter if the procedure has destroyed the window already.
    if (callProcedure(w, messageCreate, 0, createParameter) == -1) {
        windowDestroy(w);
        return nullptr;
    }
    if (isLive(w) && (style & windowStyleVisible)) windowShow(w, 1);
    return isLive(w) ? w : nullptr;
}

// The object is freed before this returns, so the caller's pointer is dead at once. Only the
// widget lingers until the event loop deletes it.
PLATFORM_API int windowDestroy(PlatformWindow* window) {
    if (!onUiThread() || !isLive(window)) return 0;
    destroyRecursive(window, true);
    return 1;
}

PLATFORM_API int windowIsValid(PlatformWindow* window) { return isLive(window) ? 1 : 0; }

PLATFORM_API PlatformWord windowDefaultProcedure(PlatformWindow* window, unsigned message,
                                                 PlatformWord first, PlatformWord second) {
    if (!isLive(window)) return 0;
    switch (message) {
    // Painting nothing still fills the background and empties the invalid region; otherwise the
    // window would stay marked for painting.
    case messagePaint: {
        PlatformPaint paint;
        if (windowBeginPaint(window, &paint) != nullptr) windowEndPaint(window, &paint);
        return 0;
    }
    // Closing destroys the window unless its own procedure handles the message and does not pass
    // it on.
    case messageClose: windowDestroy(window); return 0;
    case messageCommand:
    case messageNotify:
        // The tool strip passes its controls' news to its window, as a menu bar would.
        if (window->kind == WindowKind::toolStrip && isLive(window->parent))
            return messageSend(window->parent, message, first, second);
        return 0;
    default: return 0;
    }
}

// A window without a procedure reports the default one, so the result can be chained to as it is.
// Null means that the window is not live.
PLATFORM_API PlatformWindowProcedure windowSetProcedure(PlatformWindow* window,
                                                        PlatformWindowProcedure procedure) {
    if (!isLive(window)) return nullptr;
    PlatformWindowProcedure previous = window->procedure;
    window->procedure = procedure;
    return previous != nullptr ? previous : &windowDefaultProcedure;
}

// Meant for passing a message on to the procedure that windowSetProcedure returned; null stands
// for the default one.
PLATFORM_API PlatformWord windowCallProcedure(PlatformWindowProcedure procedure,
                                              PlatformWindow* window, unsigned message,
                                              PlatformWord first, PlatformWord second) {
    if (!isLive(window)) return 0;
    if (procedure == nullptr) return windowDefaultProcedure(window, message, first, second);
    return procedure(window, message, first, second);
}

PLATFORM_API PlatformWord windowGetUserData(PlatformWindow* window) {
    return isLive(window) ? window->userData : 0;
}

// Returns the earlier value, and 0 for a dead window as well.
PLATFORM_API PlatformWord windowSetUserData(PlatformWindow* window, PlatformWord data) {
    if (!isLive(window)) return 0;
    const PlatformWord previous = window->userData;
    window->userData = data;
    return previous;
}

PLATFORM_API PlatformWindow* windowGetParent(PlatformWindow* window) {
    return isLive(window) ? window->parent : nullptr;
}

PLATFORM_API int windowGetId(PlatformWindow* window) { return isLive(window) ? window->id : 0; }

// Looks at direct children only, and the earliest created wins if two share an id. Owned windows
// stand in the same list but are passed over.
PLATFORM_API PlatformWindow* windowGetChild(PlatformWindow* parent, int id) {
    if (!isLive(parent)) return nullptr;
    for (PlatformWindow* child : parent->children)
        if (child->id == id && (child->style & windowStyleChild)) return child;
    return nullptr;
}

PLATFORM_API int windowGetClassName(PlatformWindow* window, char16_t* buffer, int capacity) {
    if (!isLive(window)) return -1;
    return copyOut(toQString(window->className.c_str()), buffer, capacity);
}

PLATFORM_API int windowShow(PlatformWindow* window, int show) {
    if (!onUiThread() || !isLive(window) || window->frame == nullptr) return 0;
    window->frame->setVisible(show != 0);
    // The style bit follows each call, while windowIsVisible asks the widget, which is also
    // invisible when a parent is hidden.
    if (show != 0) window->style |= windowStyleVisible;
    else window->style &= ~static_cast<unsigned>(windowStyleVisible);
    // Showing or hiding a tool strip changes the room left for its parent's client, so the parent
    // is laid out.
    if (window->kind == WindowKind::toolStrip && isLive(window->parent))
        layoutFrame(window->parent);
    else layoutFrame(window);
    return 1;
}

PLATFORM_API int windowIsVisible(PlatformWindow* window) {
    if (!isLive(window) || window->frame == nullptr) return 0;
    return window->frame->isVisible() ? 1 : 0;
}

PLATFORM_API int windowMove(PlatformWindow* window, int x, int y, int width, int height) {
    if (!onUiThread() || !isLive(window) || window->frame == nullptr) return 0;
    if (width < 0 || height < 0) return 0;
    window->frame->setGeometry(x, y, width, height);
    layoutFrame(window);
    return 1;
}

// The result is in screen coordinates for children too, whereas windowMove takes a child's
// position relative to its parent.
PLATFORM_API int windowGetRect(PlatformWindow* window, PlatformRect* rect) {
    if (!isLive(window) || rect == nullptr || window->frame == nullptr) return 0;
    QWidget* f = window->frame;
    // geometry(), not pos(): windowMove places the same rectangle, decorations aside, so a
    // rectangle read and put back stays where it was.
    const QPoint origin = f->isWindow() ? f->geometry().topLeft() : f->mapToGlobal(QPoint(0, 0));
    *rect = fromQRect(QRect(origin, f->size()));
    return 1;
}

PLATFORM_API int windowGetPlacement(PlatformWindow* window, PlatformRect* normal, int* maximised) {
    if (!isLive(window) || normal == nullptr || maximised == nullptr || window->frame == nullptr ||
        !window->frame->isWindow())
        return 0;
    QWidget* f = window->frame;
    const bool isMaximised = f->isMaximized();
    // In full screen the frame covers the display, so the rectangle saved on entering is reported.
    // When maximised, Qt's own normal geometry takes precedence.
    QRect r = window->fullScreen ? window->restoreGeometry : f->geometry();
    if (isMaximised && f->normalGeometry().isValid()) r = f->normalGeometry();
    *normal = fromQRect(r);
    *maximised = isMaximised ? 1 : 0;
    return 1;
}

PLATFORM_API int windowSetMaximised(PlatformWindow* window, int on) {
    if (!onUiThread() || !isLive(window) || window->frame == nullptr || !window->frame->isWindow())
        return 0;
    if (on != 0) window->frame->showMaximized();
    else window->frame->showNormal();
    layoutFrame(window);
    return 1;
}

PLATFORM_API int windowGetClientRect(PlatformWindow* window, PlatformRect* rect) {
    if (!isLive(window) || rect == nullptr || window->client == nullptr) return 0;
    *rect = PlatformRect{0, 0, window->client->width(), window->client->height()};
    return 1;
}

PLATFORM_API int windowClientToScreen(PlatformWindow* window, PlatformPoint* point) {
    if (!isLive(window) || point == nullptr || window->client == nullptr) return 0;
    const QPoint p = window->client->mapToGlobal(QPoint(point->x, point->y));
    *point = PlatformPoint{p.x(), p.y()};
    return 1;
}

PLATFORM_API int windowScreenToClient(PlatformWindow* window, PlatformPoint* point) {
    if (!isLive(window) || point == nullptr || window->client == nullptr) return 0;
    const QPoint p = window->client->mapFromGlobal(QPoint(point->x, point->y));
    *point = PlatformPoint{p.x(), p.y()};
    return 1;
}

namespace {

// A control gets the first chance at the text; only if controlSetText declines does it become the
// frame's title.
void setTextNow(PlatformWindow* window, const QString& t) {
    if (controlSetText(window, t)) return;
    if (window->frame != nullptr) window->frame->setWindowTitle(t);
}

} // namespace

// Away from the window thread, 1 means that the text is queued, and windowGetText may still return
// the old one for a while. The lambda holds its own QString, so the caller's buffer may go at
// once.
PLATFORM_API int windowSetText(PlatformWindow* window, const char16_t* text) {
    if (!isLive(window)) return 0;
    const QString t = toQString(text);
    if (onUiThread()) {
        setTextNow(window, t);
        return 1;
    }
    // From another thread (a component's worker announcing a new scale) the text is handed to
    // the window thread and set there; waiting for it could deadlock against a window thread
    // that is itself waiting for this worker.
    QMetaObject::invokeMethod(
        qApp,
        [window, t] {
            // The window may have been destroyed between the queueing and this call.
            if (isLive(window)) setTextNow(window, t);
        },
        Qt::QueuedConnection);
    return 1;
}

PLATFORM_API int windowGetText(PlatformWindow* window, char16_t* buffer, int capacity) {
    if (!isLive(window)) return -1;
    QString t;
    if (!controlGetText(window, &t) && window->frame != nullptr) t = window->frame->windowTitle();
    return copyOut(t, buffer, capacity);
}

PLATFORM_API int windowEnable(PlatformWindow* window, int enable) {
    if (!isLive(window) || window->frame == nullptr) return 0;
    window->frame->setEnabled(enable != 0);
    return 1;
}

PLATFORM_API int windowBringToFront(PlatformWindow* window, int includeOwned) {
    if (!onUiThread() || !isLive(window) || window->frame == nullptr) return 0;
    // For a child this is the top-level widget around it, so the whole window comes forward.
    QWidget* top = window->frame->window();
    top->show();
    top->raise();
    top->activateWindow();
    // Raised after their owner, so that they end up above it. Hidden ones stay hidden.
    if (includeOwned != 0) {
        for (PlatformWindow* child : window->children) {
            if (child->frame != nullptr && child->frame->isWindow() && child->frame->isVisible()) {
                child->frame->raise();
            }
        }
    }
    return 1;
}

PLATFORM_API int windowSetFullScreen(PlatformWindow* window, int on) {
    if (!onUiThread() || !isLive(window) || window->frame == nullptr || !window->frame->isWindow())
        return 0;
    // The geometry is saved only on entering. A second call with on set would otherwise overwrite
    // it with the size of the screen.
    if (on != 0 && !window->fullScreen) {
        window->restoreGeometry = window->frame->geometry();
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        window->frame->setGeometry(screen);
        window->frame->showFullScreen();
        window->fullScreen = true;
    } else if (on == 0 && window->fullScreen) {
        // The full-screen state is left first, so that the saved rectangle applies to the normal
        // window.
        window->frame->showNormal();
        window->frame->setGeometry(window->restoreGeometry);
        window->fullScreen = false;
    }
    layoutFrame(window);
    return 1;
}

// May be called from any thread. The live set is searched and the window changed under one lock,
// and since destroyRecursive needs that lock to remove the window, it cannot be freed in between.
PLATFORM_API int windowInvalidate(PlatformWindow* window, const PlatformRect* rect, int erase) {
    State& s = state();
    if (!s.up) return 0;
    QWidget* control = nullptr;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.live.count(window) == 0) return 0;
        if (window->kind == WindowKind::control) {
            control = window->frame;
        } else {
            // clientSize is the copy that syncClientSize keeps under the mutex, so no widget is
            // asked from a foreign thread.
            const QRect all(QPoint(0, 0), window->clientSize);
            // In a client 100 wide, a rectangle from 90 to 150 is cut at the edge. One wholly
            // outside adds nothing, though erase still takes effect.
            const QRect r = rect != nullptr ? toQRect(*rect) & all : all;
            if (!r.isEmpty()) window->invalid += r;
            if (erase != 0) window->eraseNeeded = true;
        }
    }
    if (control != nullptr) {
        // Widgets may be touched only on their own thread, so the update is queued there. With the
        // control as context, Qt drops the call if the control is deleted first.
        QMetaObject::invokeMethod(
            control, [control] { control->update(); }, Qt::QueuedConnection);
        return 1;
    }
    wakeLoop();
    return 1;
}

// Takes area away from the next paint but leaves eraseNeeded as it is.
PLATFORM_API int windowValidate(PlatformWindow* window, const PlatformRect* rect) {
    std::lock_guard<std::mutex> lock(state().mutex);
    if (state().live.count(window) == 0) return 0;
    if (rect == nullptr) window->invalid = QRegion();
    else window->invalid -= QRegion(toQRect(*rect));
    return 1;
}

// Paints at once instead of waiting for the message loop, and counts as done when nothing is
// invalid. The lock is released before dispatching, because windowBeginPaint takes it again.
PLATFORM_API int windowUpdate(PlatformWindow* window) {
    if (!onUiThread() || !isLive(window)) return 0;
    bool dirty = false;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        dirty = !window->invalid.isEmpty();
    }
    if (!dirty) return 1;
    PlatformMessage paint{};
    paint.window = window;
    paint.message = messagePaint;
    messageDispatch(&paint);
    return 1;
}

// Each successful call needs a windowEndPaint, which frees the dc and clears painting.
PLATFORM_API PlatformDc* windowBeginPaint(PlatformWindow* window, PlatformPaint* paint) {
    if (!onUiThread() || !isLive(window) || paint == nullptr || window->kind == WindowKind::control)
        return nullptr;
    QRegion region;
    bool erase = false;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        region = window->invalid;
        erase = window->eraseNeeded;
        // Region and flag are taken and cleared together, so an area invalidated during the
        // painting is kept for the next paint and not lost.
        window->invalid = QRegion();
        window->eraseNeeded = false;
    }
    PlatformDc* dc = makeWindowDc(window);
    if (dc == nullptr) return nullptr;
    // Confines the drawing to what was invalid, even if the procedure draws its whole client.
    dc->clipped = true;
    dc->clip = region;
    // The background goes into the backing image before the caller gets the dc, so that the
    // drawing lands on top of it.
    if (erase && window->hasBackground && !region.isEmpty()) {
        QPainter p(&window->backing);
        p.setClipRegion(region);
        p.fillRect(region.boundingRect(), toQColor(window->background));
    }
    window->painting = true;
    window->paintedThisMessage = true;
    paint->dc = dc;
    paint->area = fromQRect(region.boundingRect());
    paint->erase = 0;
    return dc;
}

PLATFORM_API int windowEndPaint(PlatformWindow* window, PlatformPaint* paint) {
    if (paint == nullptr || paint->dc == nullptr) return 0;
    // Deleted before the isLive test, since the dc has to go even when the window was destroyed
    // while painting. The null that follows makes a second call return 0.
    dcDelete(paint->dc);
    paint->dc = nullptr;
    if (!isLive(window)) return 0;
    window->painting = false;
    // The drawing went to the backing, so the widget is asked to show the painted area.
    if (window->client != nullptr) window->client->update(toQRect(paint->area));
    return 1;
}

// Not tied to the invalid region, which stays as it is. The caller must give the dc back through
// windowReleaseDc.
PLATFORM_API PlatformDc* windowGetDc(PlatformWindow* window) {
    if (!onUiThread() || !isLive(window) || window->kind == WindowKind::control) return nullptr;
    return makeWindowDc(window);
}

// The window is ignored, so a dc can be released after its window is gone.
PLATFORM_API int windowReleaseDc(PlatformWindow*, PlatformDc* dc) {
    if (dc == nullptr) return 0;
    dcDelete(dc);
    return 1;
}

// A null or dead window ends the capture.
PLATFORM_API PlatformWindow* windowSetCapture(PlatformWindow* window) {
    State& s = state();
    PlatformWindow* previous = isLive(s.capture) ? s.capture : nullptr;
    s.capture = isLive(window) ? window : nullptr;
    return previous;
}

PLATFORM_API int windowReleaseCapture() {
    state().capture = nullptr;
    return 1;
}

PLATFORM_API PlatformWindow* windowGetCapture() {
    return isLive(state().capture) ? state().capture : nullptr;
}

PLATFORM_API PlatformWindow* windowSetFocus(PlatformWindow* window) {
    if (!onUiThread()) return nullptr;
    // Asked before setFocus, which would change the answer.
    PlatformWindow* previous = windowGetFocus();
    if (isLive(window) && window->client != nullptr) {
        window->client->setFocus(Qt::OtherFocusReason);
        state().lastFocus = window;
    }
    return previous;
}

// lastFocus fills in when Qt's focus is on none of these windows, for instance while the
// application is inactive.
PLATFORM_API PlatformWindow* windowGetFocus() {
    if (!state().up) return nullptr;
    if (PlatformWindow* w = windowOfWidget(QApplication::focusWidget())) return w;
    return isLive(state().lastFocus) ? state().lastFocus : nullptr;
}

PLATFORM_API int windowAssignAppButtons(PlatformWindow* window) {
    state().appButtons = isLive(window) ? window : nullptr;
    return 1;
}

PLATFORM_API int windowSetTimer(PlatformWindow* window, int id, int periodMilliseconds) {
    if (!onUiThread() || !isLive(window) || periodMilliseconds < 0) return 0;
    // Setting a timer with an id in use replaces it; otherwise the old QTimer would run on with
    // nothing left pointing at it.
    windowKillTimer(window, id);
    auto* timer = new QTimer;
    timer->setInterval(periodMilliseconds);
    QObject::connect(timer, &QTimer::timeout, [window, id] {
        // A tick is posted as a message and does not call the procedure from inside the timer.
        if (isLive(window)) postInput(window, messageTimer, id, 0);
    });
    // The timer has no Qt parent. The map owns it, and windowKillTimer or destroyRecursive deletes
    // it.
    window->timers[id] = timer;
    timer->start();
    return 1;
}

// Stops further ticks but does not withdraw a messageTimer already posted, so the procedure should
// tolerate a late one.
PLATFORM_API int windowKillTimer(PlatformWindow* window, int id) {
    if (!isLive(window)) return 0;
    auto it = window->timers.find(id);
    if (it == window->timers.end()) return 0;
    delete it->second;
    window->timers.erase(it);
    return 1;
}
