// Message boxes, beeps and the open-file dialog.
#include <algorithm>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

#include "internal.h"
#include "platform/system.h"

using namespace platform;

namespace {

// Asks the user modal questions on the window thread through message boxes and a file dialog, and
// counts beeps. A dialog call checks its arguments and the thread, then offers the request to a
// hook kept in the shared State. A hook answer of -1 falls through to a Qt dialog, and another
// answer settles the call without one. The Qt dialogs run with a ModalScope alive around exec().
// An owner that is no longer live is dropped, and the dialog opens without a parent.
QMessageBox::Icon iconOf(unsigned flags) {
    // The icon is one value in bits 4 to 7, not a set of separate flags, so the other bits are
    // masked off before comparing: 0x134 gives 0x30.
    switch (flags & 0xF0u) {
    case messageBoxIconError: return QMessageBox::Critical;
    case messageBoxIconQuestion: return QMessageBox::Question;
    case messageBoxIconExclamation: return QMessageBox::Warning;
    case messageBoxIconInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// "Raster Maps\0*.jpg *.png\0All\0*.*\0\0" becomes Qt's "Raster Maps (*.jpg *.png)" list.
QStringList filtersOf(const char16_t* filter) {
    QStringList result;
    if (filter == nullptr) return result;
    const char16_t* p = filter;
    // Each round reads two zero-terminated strings, and the + 1 steps over each terminator. An
    // empty string where a description should start ends the list.
    while (*p != 0) {
        const QString description = QString::fromUtf16(p);
        p += description.size() + 1;
        // A description with no patterns after it is dropped and ends the list.
        if (*p == 0) break;
        const QString patterns = QString::fromUtf16(p);
        p += patterns.size() + 1;
        result << QStringLiteral("%1 (%2)").arg(description, patterns);
    }
    return result;
}

} // namespace

PLATFORM_API int messageBoxShow(PlatformWindow* owner, const char16_t* text,
                                const char16_t* caption, unsigned flags) {
    if (!ensureUp() || !onUiThread()) return 0;
    State& s = state();
    if (s.messageBox.hook != nullptr) {
        const PlatformMessageBoxRequest request{owner, text, caption, flags, nullptr, 0};
        const int answer = s.messageBox.hook(s.messageBox.user, &request);
        if (answer != -1) return answer;
    }
    QMessageBox box(iconOf(flags), toQString(caption), toQString(text), QMessageBox::NoButton,
                    isLive(owner) ? owner->frame : nullptr);
    QPushButton* first = nullptr;
    QPushButton* second = nullptr;
    int firstId = buttonIdOk, secondId = buttonIdCancel;
    // Yes/No is tested first, so it wins over OK/Cancel. With neither flag the box has OK alone
    // and second stays null.
    if (flags & messageBoxYesNo) {
        first = box.addButton(QMessageBox::Yes);
        second = box.addButton(QMessageBox::No);
        firstId = buttonIdYes;
        secondId = buttonIdNo;
    } else {
        first = box.addButton(QMessageBox::Ok);
        if (flags & messageBoxOkCancel) second = box.addButton(QMessageBox::Cancel);
    }
    box.setDefaultButton((flags & messageBoxDefaultButton2) && second != nullptr ? second : first);
    // Escape and the close box count as the second button, or as OK when it stands alone.
    box.setEscapeButton(second != nullptr ? second : first);
    if (flags & messageBoxForeground) box.setWindowFlag(Qt::WindowStaysOnTopHint);
    ModalScope modal;
    box.exec();
    // Anything but the first button, even no button at all, gives secondId.
    return box.clickedButton() == first ? firstId : secondId;
}

// The answer is the pressed button's position counted from 1, which leaves 0 for a refused call.
PLATFORM_API int messageBoxChoose(PlatformWindow* owner, const char16_t* text,
                                  const char16_t* caption, unsigned flags,
                                  const char16_t* const* buttons, int buttonCount) {
    if (buttons == nullptr || buttonCount <= 0) return 0;
    if (!ensureUp() || !onUiThread()) return 0;
    State& s = state();
    if (s.messageBox.hook != nullptr) {
        const PlatformMessageBoxRequest request{owner, text, caption, flags, buttons, buttonCount};
        const int answer = s.messageBox.hook(s.messageBox.user, &request);
        if (answer != -1) return answer;
    }
    QMessageBox box(iconOf(flags), toQString(caption), toQString(text), QMessageBox::NoButton,
                    isLive(owner) ? owner->frame : nullptr);
    std::vector<QPushButton*> added;
    for (int i = 0; i < buttonCount; ++i)
        added.push_back(box.addButton(toQString(buttons[i]), QMessageBox::ActionRole));
    // The first button is the default and the last answers Escape; with a single button they are
    // the same one.
    box.setDefaultButton(added.front());
    box.setEscapeButton(added.back());
    if (flags & messageBoxForeground) box.setWindowFlag(Qt::WindowStaysOnTopHint);
    ModalScope modal;
    box.exec();
    const auto pressed = std::find(added.begin(), added.end(), box.clickedButton());
    // Of three buttons the second is found at offset 1 and returns 2. If none is found the result
    // is 3, the same as the last button.
    return pressed == added.end() ? buttonCount : static_cast<int>(pressed - added.begin()) + 1;
}

// The beep is recorded before ensureUp(), so it counts even when no sound can be made.
PLATFORM_API int messageBeep(unsigned kind) {
    State& s = state();
    ++s.beeps;
    s.lastBeep = kind;
    if (ensureUp()) QApplication::beep();
    return 1;
}

PLATFORM_API int beepCount(unsigned* lastKind) {
    if (lastKind != nullptr) *lastKind = state().lastBeep;
    return state().beeps;
}

// The new hook replaces the one before it, and a null hook brings back the Qt boxes. user is
// handed back as the hook's first argument.
PLATFORM_API void hookMessageBox(PlatformMessageBoxHook hook, void* user) {
    state().messageBox = {hook, user};
}

PLATFORM_API void hookFileDialog(PlatformFileDialogHook hook, void* user) {
    state().fileDialog = {hook, user};
}

// request->file is read as the starting name and receives the chosen path. When the Qt dialog
// yields 0, file and filterIndex keep what the caller put there.
PLATFORM_API int fileDialogOpen(PlatformOpenFile* request) {
    if (request == nullptr || request->file == nullptr || request->fileCapacity <= 0) return 0;
    if (!ensureUp() || !onUiThread()) return 0;
    State& s = state();
    if (s.fileDialog.hook != nullptr) {
        const int answer = s.fileDialog.hook(s.fileDialog.user, request);
        if (answer != -1) return answer != 0 ? 1 : 0;
    }
    QFileDialog dialog(isLive(request->owner) ? request->owner->frame : nullptr,
                       toQString(request->title));
    // Qt wants this option set before the other properties of the dialog.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    const bool saving = (request->flags & openFileForSaving) != 0;
    dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode((request->flags & openFileFileMustExist) ? QFileDialog::ExistingFile
                                                                : QFileDialog::AnyFile);
    const QStringList filters = filtersOf(request->filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // filterIndex counts from 1: with three filters, 3 selects at(2), while 0 or 4 falls back
        // to at(0).
        const int index = request->filterIndex >= 1 && request->filterIndex <= filters.size()
                              ? request->filterIndex - 1
                              : 0;
        dialog.selectNameFilter(filters.at(index));
    }
    const QString initial = toQString(request->initialDirectory);
    const QString given = QString::fromUtf16(request->file);
    // A folder that has gone since it was kept counts as none.
    if (!initial.isEmpty() && QDir(initial).exists()) {
        dialog.setDirectory(initial);
    } else if (!given.isEmpty()) {
        dialog.setDirectory(QFileInfo(given).absolutePath());
    } else {
        // No folder: the user's documents, not the folder the program started in.
        char16_t documents[1024] = {};
        if (systemDocumentsFolder(documents, 1024) > 0 && QDir(toQString(documents)).exists())
            dialog.setDirectory(toQString(documents));
    }
    if (!given.isEmpty()) dialog.selectFile(QFileInfo(given).fileName());
    int accepted = 0;
    {
        ModalScope modal;
        accepted = dialog.exec();
    }
    if (accepted != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return 0;
    const QString chosen = dialog.selectedFiles().first();
    const QFileInfo info(chosen);
    // The choice is tested again after the dialog closes, so a folder or a name that has vanished
    // meanwhile is refused.
    if ((request->flags & openFileFileMustExist) && !info.isFile()) return 0;
    if ((request->flags & openFilePathMustExist) && !QDir(info.absolutePath()).exists()) return 0;
    // A path that does not fit is refused rather than cut into another file's name.
    if (chosen.size() >= request->fileCapacity) return 0;
    copyOut(chosen, request->file, request->fileCapacity);
    // indexOf gives -1 without filters, and the caller's filterIndex then stays as it was.
    const int filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
    if (filterIndex >= 0) request->filterIndex = filterIndex + 1;
    return 1;
}
