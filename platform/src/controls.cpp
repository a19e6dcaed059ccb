// Static texts, push buttons, radio buttons and edit fields.
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>

#include "controls_internal.h"

namespace platform {
namespace {

// Has no Q_OBJECT macro, so qobject_cast sees only a QLabel; controlClick needs dynamic_cast to
// find it.
class ClickLabel : public QLabel {
public:
    ClickLabel(QWidget* parent, bool clickable) : QLabel(parent), clickable_(clickable) {}
    bool clickable() const { return clickable_; }

protected:
    // A clickable label reports on the press, not the release, and the event goes no further.
    // Other buttons and plain labels keep QLabel's handling.
    void mousePressEvent(QMouseEvent* e) override {
        if (clickable_ && e->button() == Qt::LeftButton) {
            if (PlatformWindow* w = windowOfWidget(this)) notifyParent(w, commandClicked);
            return;
        }
        QLabel::mousePressEvent(e);
    }

private:
    bool clickable_;
};

// The owner decides which radio button is checked (a click only tells it), so a refused
// switch leaves the old choice shown.
class OwnerCheckedRadio : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    // Qt calls this during a click, before it emits clicked. Doing nothing leaves the mark alone
    // while the signal still goes out; the mark changes through controlSetCheck.
    void nextCheckState() override {}
};

// Ties a new widget to a window record and shows it. It takes the widget over: when no record can
// be made the widget is deleted, so callers must not touch it after a null result.
template <typename Widget>
PlatformWindow* adopt(PlatformWindow* parent, int id, Widget* widget, const PlatformRect* rect,
                      const char16_t* className) {
    PlatformWindow* w =
        makeWindow(WindowKind::control, parent, id, windowStyleChild | windowStyleVisible);
    if (w == nullptr) {
        delete widget;
        return nullptr;
    }
    w->className = className;
    // A control has no separate inner area, so frame and client are the same widget.
    w->frame = widget;
    w->client = widget;
    bindWidget(widget, w);
    // Without a rectangle the widget keeps the geometry Qt gave it.
    if (rect != nullptr) widget->setGeometry(toQRect(*rect));
    widget->show();
    w->reportedSize = widget->size();
    return w;
}

// The order matters: ensureUp records the interface thread on its first run, and onUiThread is
// false until then.
bool creatable(PlatformWindow* parent) { return ensureUp() && onUiThread() && isLive(parent); }

} // namespace

// Sends the parent a command with the control's id in the low 16 bits and the code above them: id
// 5 with code 1 gives 0x00010005. An id of -1 arrives as 0xFFFF. The control itself goes along as
// the last argument. Nothing is sent once either window is gone.
void notifyParent(PlatformWindow* control, unsigned code) {
    if (!isLive(control) || !isLive(control->parent)) return;
    HandlerScope scope;
    messageSend(
        control->parent, messageCommand,
        static_cast<PlatformWord>((static_cast<unsigned>(control->id) & 0xFFFFu) | (code << 16)),
        reinterpret_cast<PlatformWord>(control));
}

// Push and radio buttons are both reached through QAbstractButton. The control must not be null,
// as it is read without a check.
bool controlSetText(PlatformWindow* control, const QString& text) {
    if (control->kind != WindowKind::control || control->frame == nullptr) return false;
    if (auto* label = qobject_cast<QLabel*>(control->frame)) label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(control->frame)) button->setText(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(control->frame)) edit->setText(text);
    else return false;
    return true;
}

// On false, *text is left as it was.
bool controlGetText(PlatformWindow* control, QString* text) {
    if (control->kind != WindowKind::control || control->frame == nullptr) return false;
    if (auto* label = qobject_cast<QLabel*>(control->frame)) *text = label->text();
    else if (auto* button = qobject_cast<QAbstractButton*>(control->frame)) *text = button->text();
    else if (auto* edit = qobject_cast<QLineEdit*>(control->frame)) *text = edit->text();
    else return false;
    return true;
}

// The pointer is cleared so that a second call deletes nothing.
void controlRelease(PlatformWindow* control) {
    delete control->control;
    control->control = nullptr;
}

} // namespace platform

using namespace platform;

PLATFORM_API PlatformWindow* controlCreateStatic(PlatformWindow* parent, int id,
                                                 const char16_t* text, const PlatformRect* rect,
                                                 unsigned flags) {
    if (!creatable(parent)) return nullptr;
    auto* label = new ClickLabel(parentWidgetFor(parent), (flags & controlClickable) != 0);
    label->setText(toQString(text));
    // Otherwise Qt would guess the format, and text that looks like HTML would be shown as markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(((flags & controlCentred) ? Qt::AlignHCenter : Qt::AlignLeft) |
                        Qt::AlignVCenter);
    // Wrapping is the default; the flag turns it off.
    label->setWordWrap((flags & controlNoWrap) == 0);
    return adopt(parent, id, label, rect, u"static");
}

PLATFORM_API PlatformWindow* controlCreateButton(PlatformWindow* parent, int id,
                                                 const char16_t* text, const PlatformRect* rect,
                                                 unsigned flags) {
    if (!creatable(parent)) return nullptr;
    auto* button = new QPushButton(toQString(text), parentWidgetFor(parent));
    // In a dialog Qt would otherwise let a push button become the default one by taking the focus.
    // Here only controlDefault decides.
    button->setAutoDefault(false);
    button->setDefault((flags & controlDefault) != 0);
    // The button can be reached with Tab, but a mouse click leaves the focus where it was.
    button->setFocusPolicy(Qt::TabFocus);
    PlatformWindow* w = adopt(parent, id, button, rect, u"button");
    // The button is also the connection's context, so the connection ends with it. The lambda
    // holds a bare pointer, which notifyParent checks with isLive before use.
    if (w != nullptr)
        QObject::connect(button, &QPushButton::clicked, button,
                         [w] { notifyParent(w, commandClicked); });
    return w;
}

PLATFORM_API PlatformWindow* controlCreateRadio(PlatformWindow* parent, int id,
                                                const char16_t* text, const PlatformRect* rect,
                                                unsigned) {
    if (!creatable(parent)) return nullptr;
    auto* radio = new OwnerCheckedRadio(toQString(text), parentWidgetFor(parent));
    // Qt would otherwise uncheck the sibling radio buttons by itself, and that choice is the
    // owner's.
    radio->setAutoExclusive(false);
    PlatformWindow* w = adopt(parent, id, radio, rect, u"radio");
    if (w != nullptr)
        QObject::connect(radio, &QRadioButton::clicked, radio,
                         [w] { notifyParent(w, commandClicked); });
    return w;
}

PLATFORM_API PlatformWindow* controlCreateEdit(PlatformWindow* parent, int id, const char16_t* text,
                                               const PlatformRect* rect, unsigned flags) {
    if (!creatable(parent)) return nullptr;
    auto* edit = new QLineEdit(toQString(text), parentWidgetFor(parent));
    // Guards what the user types or pastes, and an empty field is accepted. Text set by the
    // program is not checked. The field owns the validator and deletes it.
    if (flags & controlDigitsOnly)
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    PlatformWindow* w = adopt(parent, id, edit, rect, u"edit");
    // textEdited reports the user's changes only, so controlSetText does not send the parent a
    // notification.
    if (w != nullptr)
        QObject::connect(edit, &QLineEdit::textEdited, edit,
                         [w] { notifyParent(w, commandEditChanged); });
    return w;
}

// Returns 1 when the colours were set and 0 for anything but a live control.
PLATFORM_API int controlSetColours(PlatformWindow* control, PlatformColour text,
                                   PlatformColour background, int transparent) {
    if (!isLive(control) || control->kind != WindowKind::control) return 0;
    QWidget* widget = control->frame;
    QPalette palette = widget->palette();
    // Labels, buttons and edit fields draw with different palette roles, so both colours go into
    // each role that may be used.
    palette.setColor(QPalette::WindowText, toQColor(text));
    palette.setColor(QPalette::ButtonText, toQColor(text));
    palette.setColor(QPalette::Text, toQColor(text));
    palette.setColor(QPalette::Window, toQColor(background));
    palette.setColor(QPalette::Button, toQColor(background));
    palette.setColor(QPalette::Base, toQColor(background));
    widget->setPalette(palette);
    // Without the fill, the parent's background shows through.
    widget->setAutoFillBackground(transparent == 0);
    return 1;
}

// Sets the mark without notifying the parent, since setChecked does not emit clicked. Push buttons
// are not checkable here and give 0.
PLATFORM_API int controlSetCheck(PlatformWindow* control, int checked) {
    if (!isLive(control) || control->kind != WindowKind::control) return 0;
    auto* button = qobject_cast<QAbstractButton*>(control->frame);
    if (button == nullptr || !button->isCheckable()) return 0;
    button->setChecked(checked != 0);
    return 1;
}

// 0 means unchecked, but also a dead window or a control that is no button.
PLATFORM_API int controlGetCheck(PlatformWindow* control) {
    if (!isLive(control) || control->kind != WindowKind::control) return 0;
    auto* button = qobject_cast<QAbstractButton*>(control->frame);
    return button != nullptr && button->isChecked() ? 1 : 0;
}

// Acts as the user's click would, on the interface thread only. A button's own clicked signal
// leads to notifyParent; a label has no such signal, so the parent is told directly.
PLATFORM_API int controlClick(PlatformWindow* control) {
    if (!onUiThread() || !isLive(control) || control->kind != WindowKind::control) return 0;
    if (auto* button = qobject_cast<QAbstractButton*>(control->frame)) {
        button->click();
        return 1;
    }
    if (auto* label = dynamic_cast<ClickLabel*>(control->frame)) {
        // A label made without controlClickable ignores this just as it ignores the mouse.
        if (!label->clickable()) return 0;
        notifyParent(control, commandClicked);
        return 1;
    }
    return 0;
}
