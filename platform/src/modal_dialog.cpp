// Dialogs built from a template of controls and run modally with a dialog procedure.
#include <QApplication>
#include <QDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

#include "controls_internal.h"

namespace platform {
namespace {

// Builds a modal dialog from a template, runs it and returns the result chosen by its procedure.
// dialogRun creates the window, its DialogData and the controls, sends messageInitDialog and then
// enters exec(). Messages pass through dialogWindowProcedure, which asks the caller's procedure
// first and ends the dialog on OK or Cancel only if that returned 0. dialogEnd stores the result
// in DialogData, where dialogRun reads it once exec() is over. The window is destroyed before
// dialogRun returns, so item texts must be fetched while the dialog still runs.
struct DialogData : ControlData {
    PlatformDialogProcedure procedure = nullptr;
    PlatformWord result = 0;
    // Kept apart from result because every value of result, 0 included, is a valid answer.
    bool ended = false;
    int baseX = 6;  // pixels per four dialog units across
    int baseY = 13; // pixels per eight dialog units down
};

// The cast rests on dialogRun, which puts a DialogData into control for the dialogs it makes.
// isLive comes first, since a dead pointer must not be read for its kind.
DialogData* dialogOf(PlatformWindow* w) {
    if (!isLive(w) || w->kind != WindowKind::dialog) return nullptr;
    return static_cast<DialogData*>(w->control);
}

// Escape and the window's close box ask the procedure, as the Cancel button would.
class TemplateDialog : public QDialog {
public:
    using QDialog::QDialog;
    // For a bound window the base reject() is not called, so the dialog stays open until something
    // calls dialogEnd. Once the widget is unbound it closes as a plain QDialog.
    void reject() override {
        PlatformWindow* w = windowOfWidget(this);
        if (w == nullptr) {
            QDialog::reject();
            return;
        }
        HandlerScope scope;
        callProcedure(w, messageCommand, buttonIdCancel, 0);
    }
};

// Return presses the button that has the focus, else the default button.
void pressDefault(QDialog* dialog) {
    auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
    // A focused button in some other window does not count.
    if (button == nullptr || !dialog->isAncestorOf(button)) {
        button = nullptr;
        for (QPushButton* candidate : dialog->findChildren<QPushButton*>()) {
            // The loop runs on after a match, so the last default button found is the one pressed.
            if (candidate->isDefault()) button = candidate;
        }
    }
    if (button != nullptr && button->isEnabled() && button->isVisible()) button->click();
}

// The dialog opens with the keyboard on its first control that takes it, unless the
// procedure chose one; a field there has its text selected, so what is typed replaces it.
void focusFirstControl(QDialog* dialog) {
    // Qt remembers a child that was given focus even before the dialog is shown, so a choice made
    // during messageInitDialog is seen here.
    if (dialog->focusWidget() != nullptr) return;
    // The focus chain is a ring, so coming back to the dialog means that no control qualified.
    for (QWidget* next = dialog->nextInFocusChain(); next != dialog;
         next = next->nextInFocusChain()) {
        // The dialog is not on screen yet and isVisible() would be false for its controls;
        // isVisibleTo() tells whether they will show along with it.
        if ((next->focusPolicy() & Qt::TabFocus) && next->isEnabled() &&
            next->isVisibleTo(dialog)) {
            next->setFocus(Qt::TabFocusReason);
            if (auto* edit = qobject_cast<QLineEdit*>(next)) edit->selectAll();
            return;
        }
    }
}

PlatformWord dialogWindowProcedure(PlatformWindow* w, unsigned message, PlatformWord first,
                                   PlatformWord second) {
    DialogData* d = dialogOf(w);
    if (d == nullptr) return 0;
    const PlatformWord handled =
        d->procedure != nullptr ? d->procedure(w, message, first, second) : 0;
    // The procedure may have destroyed the window, so neither w nor d may be touched before this
    // test.
    if (handled != 0 || !isLive(w)) return handled;
    if (message == messageCommand &&
        ((static_cast<unsigned>(first) >> 16) & 0xFFFFu) == commandClicked) {
        // The low 16 bits carry the control's id and the next 16 the kind of notice, so other news
        // from OK or Cancel does not end the dialog.
        const int id = static_cast<int>(first & 0xFFFF);
        if (id == buttonIdOk || id == buttonIdCancel) dialogEnd(w, id);
        return 0;
    }
    // The default procedure would destroy the window here, while dialogRun is still inside exec()
    // with it.
    if (message == messageClose) return 0;
    return windowDefaultProcedure(w, message, first, second);
}

// Multiplying before dividing keeps the fraction until the end. With baseX 6 and baseY 13, an item
// 50 by 14 units becomes 75 by 22 pixels, 182 / 8 being rounded down.
QRect pixelsOf(const DialogData* d, int x, int y, int width, int height) {
    return QRect(x * d->baseX / 4, y * d->baseY / 8, width * d->baseX / 4, height * d->baseY / 8);
}

} // namespace
} // namespace platform

using namespace platform;

// Returns -1 when the dialog cannot be built, is destroyed early or closes without dialogEnd. A
// procedure that ends with -1 cannot be told from these.
PLATFORM_API PlatformWord dialogRun(const PlatformDialogTemplate* dialogTemplate,
                                    PlatformWindow* owner, PlatformDialogProcedure procedure,
                                    PlatformWord parameter) {
    if (dialogTemplate == nullptr || !ensureUp() || !onUiThread()) return -1;
    if (dialogTemplate->itemCount > 0 && dialogTemplate->items == nullptr) return -1;
    PlatformWindow* w = makeWindow(WindowKind::dialog, isLive(owner) ? owner : nullptr, 0, 0);
    if (w == nullptr) return -1;
    w->className = u"dialog";
    w->background = platformRgb(0xF0, 0xF0, 0xF0);
    w->hasBackground = true;
    auto* data = new DialogData;
    data->procedure = procedure;
    w->control = data;
    w->procedure = &dialogWindowProcedure;
    auto* dialog = new TemplateDialog(isLive(owner) ? owner->frame : nullptr);
    bindWidget(dialog, w);
    // Escape is Cancel and Return the default button wherever the focus is: the client area
    // and its controls take every other key as the dialog's own, so the keys would not reach
    // the dialog else.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), dialog);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(escape, &QShortcut::activated, dialog, &QDialog::reject);
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* enter = new QShortcut(QKeySequence(key), dialog);
        enter->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(enter, &QShortcut::activated, dialog, [dialog] { pressDefault(dialog); });
    }
    w->frame = dialog;
    w->client = makeClientWidget(dialog, w);
    // The client area only holds the controls: the keyboard goes to the first of them that
    // takes it, as a user typing into a dialog expects.
    w->client->setFocusPolicy(Qt::NoFocus);
    QString face = toQString(dialogTemplate->fontFace);
    if (face.isEmpty() || !QFontDatabase::families().contains(face))
        face = QStringLiteral("DejaVu Sans");
    QFont font(face);
    font.setPointSize(dialogTemplate->fontPoints > 0 ? dialogTemplate->fontPoints : 8);
    dialog->setFont(font);
    // Measured from the final font and before any pixelsOf call, as the dialog's size and its
    // items depend on both base values.
    const QFontMetrics metrics(font);
    data->baseX = std::max(1, metrics.averageCharWidth());
    data->baseY = std::max(1, metrics.height());
    dialog->setWindowTitle(toQString(dialogTemplate->title));
    const QRect size = pixelsOf(data, 0, 0, dialogTemplate->width, dialogTemplate->height);
    dialog->resize(size.size());
    // Lays out the client before there are controls in it. The procedure can therefore get
    // messageSize ahead of messageInitDialog.
    layoutFrame(w);
    for (int i = 0; i < dialogTemplate->itemCount; ++i) {
        const PlatformDialogItem& item = dialogTemplate->items[i];
        const PlatformRect r = fromQRect(pixelsOf(data, item.x, item.y, item.width, item.height));
        switch (item.kind) {
        case dialogItemButton: controlCreateButton(w, item.id, item.text, &r, item.flags); break;
        case dialogItemRadio: controlCreateRadio(w, item.id, item.text, &r, item.flags); break;
        case dialogItemEdit: controlCreateEdit(w, item.id, item.text, &r, item.flags); break;
        default: controlCreateStatic(w, item.id, item.text, &r, item.flags); break;
        }
    }
    // Sent after the items exist, so the procedure can fill them in. Its return value is not used.
    callProcedure(w, messageInitDialog, 0, parameter);
    State& s = state();
    if (isLive(w) && !data->ended && s.dialog.hook != nullptr) s.dialog.hook(s.dialog.user, w);
    // The procedure or the hook may already have ended or destroyed the dialog. A dialogEnd on a
    // hidden dialog only records the result, so entering exec() now would leave it open.
    if (isLive(w) && !data->ended) {
        focusFirstControl(dialog);
        ModalScope modal;
        dialog->exec();
    }
    // Read before windowDestroy, and isLive is tested before data is touched.
    const PlatformWord result = isLive(w) && data->ended ? data->result : -1;
    if (isLive(w)) windowDestroy(w);
    return result;
}

// Calling it again replaces the result. done() gets 0 because the real answer travels in
// DialogData, and it is skipped while the dialog is not yet shown.
PLATFORM_API int dialogEnd(PlatformWindow* dialog, PlatformWord result) {
    DialogData* d = dialogOf(dialog);
    if (d == nullptr) return 0;
    d->ended = true;
    d->result = result;
    auto* q = static_cast<QDialog*>(dialog->frame);
    if (q->isVisible()) q->done(0);
    return 1;
}

PLATFORM_API PlatformWindow* dialogGetItem(PlatformWindow* dialog, int id) {
    return dialogOf(dialog) != nullptr ? windowGetChild(dialog, id) : nullptr;
}

PLATFORM_API int dialogSetItemText(PlatformWindow* dialog, int id, const char16_t* text) {
    PlatformWindow* item = dialogGetItem(dialog, id);
    return item != nullptr ? windowSetText(item, text) : 0;
}

PLATFORM_API int dialogGetItemText(PlatformWindow* dialog, int id, char16_t* buffer, int capacity) {
    PlatformWindow* item = dialogGetItem(dialog, id);
    return item != nullptr ? windowGetText(item, buffer, capacity) : -1;
}

// Ids without a control are skipped. For 10 to 12 with 11 checked, 10 and 12 are cleared; an
// idChecked outside the range clears them all.
PLATFORM_API int dialogCheckRadio(PlatformWindow* dialog, int first, int last, int idChecked) {
    if (dialogOf(dialog) == nullptr || first > last) return 0;
    for (int id = first; id <= last; ++id)
        if (PlatformWindow* item = windowGetChild(dialog, id))
            controlSetCheck(item, id == idChecked);
    return 1;
}

PLATFORM_API int dialogIsChecked(PlatformWindow* dialog, int id) {
    PlatformWindow* item = dialogGetItem(dialog, id);
    return item != nullptr ? controlGetCheck(item) : 0;
}

// Converts in place, scaling the width itself and not the right edge, just as for the template's
// items. With baseX 6, left 1 and right 4 give left 1 and width 3 * 6 / 4 = 4.
PLATFORM_API int dialogMapRect(PlatformWindow* dialog, PlatformRect* rect) {
    DialogData* d = dialogOf(dialog);
    if (d == nullptr || rect == nullptr) return 0;
    *rect = fromQRect(
        pixelsOf(d, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top));
    return 1;
}

PLATFORM_API void hookDialog(PlatformDialogHook hook, void* user) { state().dialog = {hook, user}; }
