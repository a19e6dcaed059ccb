// The widgets behind custom windows, and how Qt's input becomes the layer's messages.
#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QVariant>
#include <QWheelEvent>

#include "internal.h"

namespace platform {
namespace {

// Turns Qt's keyboard, pointer, wheel, focus, close and activation events into the layer's
// messages, and copies a window's backing image to the screen. The widgets' event handlers find
// their window through a pointer that bindWidget stored on the widget, and do no window work when
// none is live. Keys, pointer, wheel, focus and activation go into the queue through postInput, so
// the window procedure sees them when a loop dispatches them. A close is different: it calls the
// procedure at once, inside Qt's handler. The widgets keep no state of their own beyond the
// binding; capture, last focus and the application buttons live in the shared state.
unsigned virtualKey(const QKeyEvent* e) {
    const int key = e->key();
    const bool keypad = (e->modifiers() & Qt::KeypadModifier) != 0;
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return 0x41u + static_cast<unsigned>(key - Qt::Key_A);
    // The same Qt key stands for both digit rows, so the keypad modifier decides: 3 on the main
    // row gives 0x33, on the keypad keyNumpad0 + 3.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return (keypad ? keyNumpad0 : 0x30u) + static_cast<unsigned>(key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return keyF1 + static_cast<unsigned>(key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Left: return keyLeft;
    case Qt::Key_Up: return keyUp;
    case Qt::Key_Right: return keyRight;
    case Qt::Key_Down: return keyDown;
    case Qt::Key_Return:
    case Qt::Key_Enter: return keyReturn;
    case Qt::Key_Escape: return keyEscape;
    case Qt::Key_Tab: return keyTab;
    case Qt::Key_Backspace: return keyBack;
    case Qt::Key_Space: return keySpace;
    case Qt::Key_PageUp: return keyPageUp;
    case Qt::Key_PageDown: return keyPageDown;
    case Qt::Key_Home: return keyHome;
    case Qt::Key_End: return keyEnd;
    case Qt::Key_Insert: return keyInsert;
    case Qt::Key_Delete: return keyDelete;
    case Qt::Key_Shift: return keyShift;
    case Qt::Key_Control: return keyControl;
    case Qt::Key_Alt: return keyMenu;
    // Both characters of a pair give one code, so Shift changes the character of the message but
    // not its key.
    case Qt::Key_Plus:
    case Qt::Key_Equal: return keypad ? keyAdd : keyPlusEquals;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return keypad ? keySubtract : keyMinus;
    // Off the keypad the asterisk has no code; the 0 makes translateKey post its character alone.
    case Qt::Key_Asterisk: return keypad ? keyMultiply : 0u;
    case Qt::Key_Slash: return keypad ? keyDivide : 0xBFu;
    case Qt::Key_Period: return keypad ? keyDecimal : 0xBEu;
    case Qt::Key_Comma: return 0xBCu;
    // With 0, a press is posted only as its character, if it has one, and a release is not posted.
    default: return 0;
    }
}

// Posts key-down with the character tucked inside, which messageTranslate later turns into a
// character message of its own. Keys without a code skip that step and post the character
// directly.
void translateKey(PlatformWindow* w, QKeyEvent* e, bool press) {
    unsigned vk = virtualKey(e);
    PlatformWindow* target = w;
    PlatformWindow* buttons = state().appButtons;
    // While a live window holds the application buttons, F9 and F10 go to it under other codes,
    // whichever window has the focus. Press and release both pass here, so the pair stays with one
    // window as long as that holder does not change between them.
    if (isLive(buttons) && (vk == keyF9 || vk == keyF10)) {
        vk = vk == keyF9 ? keyAppButton1 : keyAppButton2;
        target = buttons;
    }
    const QString text = e->text();
    const std::uint32_t character = text.isEmpty() ? 0u : text.at(0).unicode();
    if (press) {
        // An auto-repeated press carries keyFlagPreviousDown, which lets a procedure tell it from
        // the first one.
        const PlatformWord second =
            static_cast<PlatformWord>(1u | (e->isAutoRepeat() ? keyFlagPreviousDown : 0u));
        if (vk != 0) {
            postInput(target, messageKeyDown, static_cast<PlatformWord>(vk), second, character);
            // F1 is posted twice over: the key to its target, then a help request to the target's
            // top-level window.
            if (vk == keyF1) postInput(topLevelOf(target), messageHelp, 0, 0);
        } else if (character != 0) {
            postInput(target, messageChar, static_cast<PlatformWord>(character), second);
        }
        return;
    }
    // Held keys repeat key-down only; the one release comes when the key is let go.
    if (e->isAutoRepeat() || vk == 0) return;
    postInput(target, messageKeyUp, static_cast<PlatformWord>(vk),
              static_cast<PlatformWord>(1u | keyFlagPreviousDown | keyFlagReleased));
}

// Packs the held buttons, Shift and Control into the key bits of pointer and wheel messages. Alt
// is not reported there.
unsigned keyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    unsigned keys = 0;
    if (buttons & Qt::LeftButton) keys |= keyStateLeftButton;
    if (buttons & Qt::RightButton) keys |= keyStateRightButton;
    if (buttons & Qt::MiddleButton) keys |= keyStateMiddleButton;
    if (modifiers & Qt::ShiftModifier) keys |= keyStateShift;
    if (modifiers & Qt::ControlModifier) keys |= keyStateControl;
    return keys;
}

// The window that gets the pointer's messages (the capturing one, if any) and the position
// in its client area.
PlatformWindow* pointerTarget(PlatformWindow* w, QPoint* local) {
    PlatformWindow* capture = state().capture;
    // The two client areas have different origins, so the point goes by way of global coordinates.
    // It may come out negative or beyond the capturing window's size when the pointer is outside
    // it.
    if (capture != w && isLive(capture) && capture->client != nullptr) {
        *local = capture->client->mapFromGlobal(w->client->mapToGlobal(*local));
        return capture;
    }
    return w;
}

// The message of a press or release of a button other than the left, or 0.
unsigned otherButtonMessage(Qt::MouseButton button, bool press) {
    if (button == Qt::RightButton) return press ? messageRightButtonDown : messageRightButtonUp;
    if (button == Qt::MiddleButton) return press ? messageMiddleButtonDown : messageMiddleButtonUp;
    // Further buttons, such as the side ones, have no message, and translatePointer drops their
    // events.
    return 0;
}

// Capture is settled first, because both the position and the double-click style must be those of
// the window that receives the message.
void translatePointer(PlatformWindow* w, QMouseEvent* e, QEvent::Type type) {
    QPoint local = e->position().toPoint();
    PlatformWindow* target = pointerTarget(w, &local);
    // Qt leaves the button just released out of buttons(), so a left release with nothing else
    // held carries no left-button bit.
    const unsigned keys = keyState(e->buttons(), e->modifiers());
    unsigned message = messageMouseMove;
    if (type != QEvent::MouseMove && e->button() != Qt::LeftButton) {
        // A double click of the right or middle button counts as a press, since only a release is
        // told apart here.
        message = otherButtonMessage(e->button(), type != QEvent::MouseButtonRelease);
        if (message == 0) return;
    } else {
        switch (type) {
        case QEvent::MouseButtonPress: message = messageLeftButtonDown; break;
        case QEvent::MouseButtonRelease: message = messageLeftButtonUp; break;
        case QEvent::MouseButtonDblClick:
            // A class without the double-click style gets a second plain press instead, so quick
            // clicking loses no press.
            message = (target->classStyle & classStyleDoubleClicks) ? messageLeftButtonDoubleClick
                                                                    : messageLeftButtonDown;
            break;
        default: break;
        }
    }
    postInput(target, message, static_cast<PlatformWord>(keys),
              platformPackPoint(local.x(), local.y()));
}

// The turn goes in the upper 16 bits and the key bits in the lower. A turn of 120 gives 0x0078
// above, one of -120 gives 0xFF88, to be read back as a signed 16-bit number. Purely sideways
// turns post nothing.
void translateWheel(PlatformWindow* w, QWheelEvent* e) {
    int turn = e->angleDelta().y();
    if (turn == 0) return;
    // Beyond the signed 16-bit range the cast below would wrap and could reverse the direction.
    if (turn > 32767) turn = 32767;
    if (turn < -32768) turn = -32768;
    QPoint local = e->position().toPoint();
    PlatformWindow* target = pointerTarget(w, &local);
    const unsigned keys = keyState(e->buttons(), e->modifiers());
    const std::uint32_t first =
        (static_cast<std::uint32_t>(static_cast<std::uint16_t>(turn)) << 16) | (keys & 0xFFFFu);
    postInput(target, messageMouseWheel, static_cast<PlatformWord>(first),
              platformPackPoint(local.x(), local.y()));
}

// The drawing and input surface of a custom window. It draws nothing itself: paintEvent shows what
// is already in the backing, and input is handed to the translate functions.
class ClientWidget : public QWidget {
public:
    explicit ClientWidget(QWidget* parent) : QWidget(parent) {
        // Without tracking, Qt reports moves only while a button is held.
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        // Qt then does not clear the area before a paint, so paintEvent has to cover the whole of
        // its rectangle, with white when there is no backing yet.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    PlatformWindow* owner() const { return windowOfWidget(const_cast<ClientWidget*>(this)); }
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        PlatformWindow* w = owner();
        if (w == nullptr || w->backing.isNull()) {
            p.fillRect(e->rect(), Qt::white);
            return;
        }
        // The backing's device pixels onto the window's, one to one at the same ratio; a
        // display of a ratio between whole ones gets them smoothed to its own.
        const QRect r = e->rect();
        const int ratio = ratioOf(w->backing);
        if (ratio != devicePixelRatioF()) p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The widget's rectangle is in logical pixels and the source in the image's own: at ratio
        // 2, an area at 10,5 of 20 by 8 is read from 20,10 of 40 by 16.
        p.drawImage(r, w->backing,
                    QRect(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio));
    }
    void resizeEvent(QResizeEvent*) override {
        if (PlatformWindow* w = owner()) syncClientSize(w);
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (PlatformWindow* w = owner()) translateKey(w, e, true);
    }
    void keyReleaseEvent(QKeyEvent* e) override {
        if (PlatformWindow* w = owner()) translateKey(w, e, false);
    }
    void mousePressEvent(QMouseEvent* e) override { pointer(e); }
    void mouseReleaseEvent(QMouseEvent* e) override { pointer(e); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { pointer(e); }
    void mouseMoveEvent(QMouseEvent* e) override { pointer(e); }
    void wheelEvent(QWheelEvent* e) override {
        if (PlatformWindow* w = owner()) translateWheel(w, e);
        // Accepted even when no message was posted, so that Qt does not offer the turn to the
        // parent widget.
        e->accept();
    }
    void focusInEvent(QFocusEvent*) override {
        PlatformWindow* w = owner();
        if (w == nullptr) return;
        // The earlier window is read before lastFocus is overwritten, as the message carries it in
        // its first word.
        PlatformWindow* previous = state().lastFocus;
        state().lastFocus = w;
        postInput(w, messageSetFocus, reinterpret_cast<PlatformWord>(previous), 0);
    }
    void focusOutEvent(QFocusEvent*) override {
        PlatformWindow* w = owner();
        if (w == nullptr) return;
        // Null when no widget has the focus, or when the one that has it belongs to no live
        // window.
        PlatformWindow* gaining = windowOfWidget(QApplication::focusWidget());
        postInput(w, messageKillFocus, reinterpret_cast<PlatformWord>(gaining), 0);
    }
    bool focusNextPrevChild(bool) override { return false; } // Tab is a key like others

private:
    void pointer(QMouseEvent* e) {
        if (PlatformWindow* w = owner()) translatePointer(w, e, e->type());
    }
};

// The top-level window around a client. It passes on size, closing and activation; an owner widget
// does not make it a child, because Qt::Window keeps it a window of its own.
class FrameWidget : public QWidget {
public:
    explicit FrameWidget(QWidget* owner) : QWidget(owner, Qt::Window) {}

protected:
    PlatformWindow* owner() const { return windowOfWidget(const_cast<FrameWidget*>(this)); }
    void resizeEvent(QResizeEvent*) override {
        if (PlatformWindow* w = owner()) layoutFrame(w);
    }
    void closeEvent(QCloseEvent* e) override {
        // Closing is the procedure's decision: the default one destroys the window.
        e->ignore();
        if (PlatformWindow* w = owner()) {
            // The procedure may destroy the window or run a loop while Qt is still inside this
            // handler; the scope holds back flushDeletes until the handler is left.
            HandlerScope scope;
            callProcedure(w, messageClose, 0, 0);
        }
    }
    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::ActivationChange) {
            if (PlatformWindow* w = owner()) {
                const PlatformWord active = isActiveWindow() ? 1 : 0;
                // The frame's own activation message is queued ahead of the general one, with the
                // same state in both.
                postInput(w, messageNonClientActivate, active, 0);
                postInput(w, messageActivate, active, 0);
            }
        }
        QWidget::changeEvent(e);
    }
};

} // namespace

// Events that come before the binding find no owner and post nothing.
QWidget* makeClientWidget(QWidget* parent, PlatformWindow* window) {
    auto* widget = new ClientWidget(parent);
    bindWidget(widget, window);
    return widget;
}

QWidget* makeFrameWidget(QWidget* owner, PlatformWindow* window) {
    auto* widget = new FrameWidget(owner);
    bindWidget(widget, window);
    return widget;
}

// Stores a bare pointer without ownership, which may outlast the window; windowOfWidget therefore
// checks it before handing it out.
void bindWidget(QWidget* widget, PlatformWindow* window) {
    widget->setProperty("platformWindow", QVariant::fromValue(static_cast<void*>(window)));
}

// Climbs from the widget to the nearest bound one, so a part inside a control yields that
// control's window. If that window is no longer live the answer is null, not a window further up.
PlatformWindow* windowOfWidget(QWidget* widget) {
    for (; widget != nullptr; widget = widget->parentWidget()) {
        const QVariant v = widget->property("platformWindow");
        if (v.isValid()) {
            auto* w = static_cast<PlatformWindow*>(v.value<void*>());
            return isLive(w) ? w : nullptr;
        }
        // Stops at a window's edge, so that an unbound dialog or popup is not taken for its owner.
        if (widget->isWindow()) break;
    }
    return nullptr;
}

} // namespace platform
