// Modal things: template dialogs, message boxes, beeps, pop-up menus, the open-file dialog,
// and the hooks through which tests answer them without a person.
#pragma once

#include "platform/types.h"
#include "platform/window.h"

// Dialog templates. Positions and sizes are in dialog units: a quarter of the font's average
// character width across, an eighth of its height down.
enum PlatformDialogItemKind : int {
    dialogItemStatic = 0,
    dialogItemButton = 1,
    dialogItemRadio = 2,
    dialogItemEdit = 3,
};

struct PlatformDialogItem {
    int kind; // PlatformDialogItemKind
    int id;   // -1 for labels nobody addresses
    const char16_t* text;
    int x, y, width, height;
    unsigned flags; // PlatformControlFlags
};

struct PlatformDialogTemplate {
    const char16_t* title;
    int width, height;
    const char16_t* fontFace;
    int fontPoints;
    const PlatformDialogItem* items;
    int itemCount;
};

// Answers 1 for a message it handled, 0 to leave it to the dialog's default handling.
using PlatformDialogProcedure = PlatformWord (*)(PlatformWindow* dialog, unsigned message,
                                                 PlatformWord first, PlatformWord second);

// Shows the dialog modally over owner: messageInitDialog (second: parameter) reaches the
// procedure first, control commands follow; ends with dialogEnd's result, -1 on failure.
// The "OK" and "Cancel" ids end it with that id when the procedure leaves them alone.
PLATFORM_API PlatformWord dialogRun(const PlatformDialogTemplate* dialogTemplate,
                                    PlatformWindow* owner, PlatformDialogProcedure procedure,
                                    PlatformWord parameter);
PLATFORM_API int dialogEnd(PlatformWindow* dialog, PlatformWord result);
PLATFORM_API PlatformWindow* dialogGetItem(PlatformWindow* dialog, int id);
PLATFORM_API int dialogSetItemText(PlatformWindow* dialog, int id, const char16_t* text);
PLATFORM_API int dialogGetItemText(PlatformWindow* dialog, int id, char16_t* buffer, int capacity);
// Of the radio buttons first..last, checks idChecked and unchecks the others.
PLATFORM_API int dialogCheckRadio(PlatformWindow* dialog, int first, int last, int idChecked);
PLATFORM_API int dialogIsChecked(PlatformWindow* dialog, int id);
// Dialog units to pixels for this dialog.
PLATFORM_API int dialogMapRect(PlatformWindow* dialog, PlatformRect* rect);

// Message boxes.
enum PlatformMessageBoxFlags : unsigned {
    messageBoxOk = 0x0000,
    messageBoxOkCancel = 0x0001,
    messageBoxYesNo = 0x0004,
    messageBoxIconError = 0x0010,
    messageBoxIconQuestion = 0x0020,
    messageBoxIconExclamation = 0x0030,
    messageBoxIconInformation = 0x0040,
    messageBoxDefaultButton2 = 0x0100,
    messageBoxForeground = 0x10000,
};
// The pressed button's id (buttonIdOk, buttonIdCancel, ...); closing the box counts as Cancel
// (as OK for a box with only OK). 0 on failure.
PLATFORM_API int messageBoxShow(PlatformWindow* owner, const char16_t* text,
                                const char16_t* caption, unsigned flags);
// A message box with buttons of the caller's naming, left to right (flags: the icon). The
// first is the default; closing the box counts as the last. The pressed button's position
// from 1; 0 on failure.
PLATFORM_API int messageBoxChoose(PlatformWindow* owner, const char16_t* text,
                                  const char16_t* caption, unsigned flags,
                                  const char16_t* const* buttons, int buttonCount);
enum PlatformBeep : unsigned {
    beepDefault = 0x0000,
    beepError = 0x0010,
    beepQuestion = 0x0020,
    beepExclamation = 0x0030,
    beepInformation = 0x0040,
};
PLATFORM_API int messageBeep(unsigned kind);

// Pop-up menus: items are kept by the layer; tracking shows them and answers the command.
enum PlatformMenuFlags : unsigned {
    menuItemGreyed = 0x0001,
    menuItemChecked = 0x0008,
    menuItemPopup = 0x0010,
    menuItemSeparator = 0x0800,
};
PLATFORM_API PlatformMenu* menuCreatePopup();
// Deletes the menu and its sub-menus.
PLATFORM_API void menuDestroy(PlatformMenu* menu);
PLATFORM_API int menuAppendItem(PlatformMenu* menu, unsigned flags, int command,
                                const char16_t* text);
// The menu takes the sub-menu over.
PLATFORM_API int menuAppendSubMenu(PlatformMenu* menu, PlatformMenu* subMenu, const char16_t* text);
// Removes the first item with the command, searching sub-menus too. 1/0.
PLATFORM_API int menuRemoveItem(PlatformMenu* menu, int command);
PLATFORM_API int menuGetItemCount(PlatformMenu* menu);
// The command of the item at position, -1 for a sub-menu or separator.
PLATFORM_API int menuGetItemCommand(PlatformMenu* menu, int position);
PLATFORM_API PlatformMenu* menuGetSubMenu(PlatformMenu* menu, int position);
PLATFORM_API int menuGetItemText(PlatformMenu* menu, int position, char16_t* buffer, int capacity);
// Flags of the item at position, or -1.
PLATFORM_API int menuGetItemFlags(PlatformMenu* menu, int position);
// By command, searching sub-menus; the previous state (1 set, 0 not) or -1 when absent.
PLATFORM_API int menuEnableItem(PlatformMenu* menu, int command, int enable);
PLATFORM_API int menuCheckItem(PlatformMenu* menu, int command, int check);
PLATFORM_API int menuGetItemState(PlatformMenu* menu, int command); // flags, or -1

enum PlatformMenuTrackFlags : unsigned {
    trackLeftAlign = 0x0000,
    trackRightAlign = 0x0008,
    trackTopAlign = 0x0000,
    trackBottomAlign = 0x0020,
};
// Shows the menu with a corner at the screen point and waits; the chosen command, 0 for none.
// No message is sent.
PLATFORM_API int menuTrack(PlatformMenu* menu, unsigned flags, int x, int y, PlatformWindow* owner);

// The open-file dialog (the layer's own, so tests can drive it).
enum PlatformOpenFileFlags : unsigned {
    // A file to write: the dialog's button says Save and an existing file is confirmed first.
    openFileForSaving = 0x0002,
    openFilePathMustExist = 0x0800,
    openFileFileMustExist = 0x1000,
};
struct PlatformOpenFile {
    PlatformWindow* owner;
    const char16_t* filter; // pairs of description and patterns ("*.jpg *.png"), each
                            // zero-terminated, an empty text after the last
    int filterIndex;        // 1-based; the chosen one comes back
    char16_t* file;         // in: initial name (may be empty); out: the chosen path
    int fileCapacity;       // units in file, terminator included
    const char16_t* initialDirectory;
    const char16_t* title;
    unsigned flags; // PlatformOpenFileFlags
};
// 1 when a file was chosen (and fits file), 0 when cancelled or failed.
PLATFORM_API int fileDialogOpen(PlatformOpenFile* request);

// Hooks: while a hook is set, the next modal thing of its kind asks it first. A hook answers
// -1 to leave the thing to the user, anything else is taken as the answer (the button id, the
// command, 1 chosen / 0 cancelled). user is handed back unchanged. Null removes the hook.
struct PlatformMessageBoxRequest {
    PlatformWindow* owner;
    const char16_t* text;
    const char16_t* caption;
    unsigned flags;
    const char16_t* const* buttons; // a chooser's buttons; null for the standard ones
    int buttonCount;
};
using PlatformMessageBoxHook = int (*)(void* user, const PlatformMessageBoxRequest* request);
using PlatformMenuHook = int (*)(void* user, PlatformMenu* menu, unsigned flags, int x, int y);
using PlatformFileDialogHook = int (*)(void* user, PlatformOpenFile* request);
// Called with the live dialog after messageInitDialog; it may set texts, click controls and
// end the dialog. The dialog then runs modally only when it has not ended.
using PlatformDialogHook = void (*)(void* user, PlatformWindow* dialog);
PLATFORM_API void hookMessageBox(PlatformMessageBoxHook hook, void* user);
PLATFORM_API void hookMenu(PlatformMenuHook hook, void* user);
PLATFORM_API void hookFileDialog(PlatformFileDialogHook hook, void* user);
PLATFORM_API void hookDialog(PlatformDialogHook hook, void* user);
// Beeps made since the process started (what messageBeep was asked for last in lastKind).
PLATFORM_API int beepCount(unsigned* lastKind);
