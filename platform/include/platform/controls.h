// Child controls: static texts, buttons, edit fields, the list control, the tool strip, the
// title-area OK button and the HTML view. Controls are windows: the window functions apply.
// They tell their parent through messageCommand (id low, code high 16 bits, the control as
// second word) or messageNotify (id, a record starting with PlatformNotifyHeader).
#pragma once

#include <cstdint>

#include "platform/types.h"

enum PlatformControlFlags : unsigned {
    controlCentred = 0x0001,    // static text: centred (else left-aligned)
    controlClickable = 0x0002,  // static text: a click sends commandClicked
    controlNoWrap = 0x0004,     // static text: one line, cut at the right
    controlDigitsOnly = 0x0008, // edit field: only digits can be typed
    controlDefault = 0x0010,    // push button: the dialog's default button
    controlGroupStart = 0x0020, // radio button: starts a new group
};

// Command codes in the high 16 bits of messageCommand's first word.
enum PlatformCommandCode : unsigned {
    commandClicked = 0,
    commandEditChanged = 0x0300,
    commandAccelerator = 1,
};

PLATFORM_API PlatformWindow* controlCreateStatic(PlatformWindow* parent, int id,
                                                 const char16_t* text, const PlatformRect* rect,
                                                 unsigned flags);
PLATFORM_API PlatformWindow* controlCreateButton(PlatformWindow* parent, int id,
                                                 const char16_t* text, const PlatformRect* rect,
                                                 unsigned flags);
PLATFORM_API PlatformWindow* controlCreateRadio(PlatformWindow* parent, int id,
                                                const char16_t* text, const PlatformRect* rect,
                                                unsigned flags);
PLATFORM_API PlatformWindow* controlCreateEdit(PlatformWindow* parent, int id, const char16_t* text,
                                               const PlatformRect* rect, unsigned flags);
// Text colour and background of a static text or button; transparent shows the parent.
PLATFORM_API int controlSetColours(PlatformWindow* control, PlatformColour text,
                                   PlatformColour background, int transparent);
// Radio buttons and check state: 1 checked, 0 not.
PLATFORM_API int controlSetCheck(PlatformWindow* control, int checked);
PLATFORM_API int controlGetCheck(PlatformWindow* control);
// Clicks the control as the user would: its parent hears of it the same way.
PLATFORM_API int controlClick(PlatformWindow* control);

// Notification records.
struct PlatformNotifyHeader {
    PlatformWindow* from;
    PlatformWord id;
    int code;
};

enum PlatformNotifyCode : int {
    notifyListGetDisplayInfo = -150,
    notifyListClick = -2,
    notifyListRightClick = -5,
    notifyListBeginLabelEdit = -175,
    notifyListEndLabelEdit = -176,
    notifyHtmlInlineImage = -1101,
};

enum PlatformListItemMask : unsigned {
    listItemText = 0x0001,
    listItemImage = 0x0002,
    listItemParameter = 0x0004,
    listItemState = 0x0008,
};

struct PlatformListItem {
    unsigned mask; // which parts the control asks for
    int row;
    int column;
    unsigned state;
    unsigned stateMask;
    char16_t* text; // a buffer of textCapacity units to fill, or the parent points it at
                    // a text of its own that stays valid until the notification returns
    int textCapacity;
    int image;
    PlatformWord parameter;
};

// notifyListGetDisplayInfo, notifyListBeginLabelEdit (answer non-zero refuses the edit) and
// notifyListEndLabelEdit (item.text is the edited text, null when cancelled).
struct PlatformListDisplayInfo {
    PlatformNotifyHeader header;
    PlatformListItem item;
};

// notifyListClick and notifyListRightClick (a click of the right button): row -1 when the
// click hit no row.
struct PlatformListActivate {
    PlatformNotifyHeader header;
    int row;
    int column;
    PlatformPoint point; // client coordinates of the list
};

enum PlatformListFlags : unsigned {
    listSingleSelection = 0x0001,
    listShowSelectionAlways = 0x0002,
    listBorder = 0x0004,
    listVerticalScroll = 0x0008,
};
enum PlatformAlignment : int { alignLeft = 0, alignRight = 1, alignCentre = 2 };
enum PlatformListState : unsigned { listStateFocused = 0x0001, listStateSelected = 0x0002 };

// A list control in report form whose row texts are asked of the parent when shown.
PLATFORM_API PlatformWindow* listViewCreate(PlatformWindow* parent, int id,
                                            const PlatformRect* rect, unsigned flags);
// Index of the new column, or -1.
PLATFORM_API int listViewInsertColumn(PlatformWindow* list, int index, const char16_t* title,
                                      int alignment, int width);
PLATFORM_API int listViewDeleteColumn(PlatformWindow* list, int index);
PLATFORM_API int listViewGetColumnCount(PlatformWindow* list);
// Sets a column's width in pixels; 1, or 0 for no such column.
PLATFORM_API int listViewSetColumnWidth(PlatformWindow* list, int index, int width);
PLATFORM_API int listViewGetColumn(PlatformWindow* list, int index, char16_t* title, int capacity,
                                   int* alignment, int* width);
// Inserts a row whose texts come through notifyListGetDisplayInfo; its index or -1.
PLATFORM_API int listViewInsertRow(PlatformWindow* list, int index);
PLATFORM_API int listViewDeleteRow(PlatformWindow* list, int row);
PLATFORM_API int listViewDeleteAllRows(PlatformWindow* list);
PLATFORM_API int listViewGetRowCount(PlatformWindow* list);
// The text the row shows in the column, asked of the parent now; its length or -1.
PLATFORM_API int listViewGetCellText(PlatformWindow* list, int row, int column, char16_t* buffer,
                                     int capacity);
// The row's rectangle in the list's client coordinates.
PLATFORM_API int listViewGetRowRect(PlatformWindow* list, int row, PlatformRect* rect);
PLATFORM_API int listViewSetRowState(PlatformWindow* list, int row, unsigned state, unsigned mask);
PLATFORM_API unsigned listViewGetRowState(PlatformWindow* list, int row);
PLATFORM_API int listViewSetColours(PlatformWindow* list, PlatformColour background,
                                    PlatformColour textBackground, PlatformColour text);
// Clicks as the user would: the row's first cell, or below the last row with row -1.
PLATFORM_API int listViewClickRow(PlatformWindow* list, int row);
// Starts editing a row's label as a double click would; 1 when the parent allowed it.
PLATFORM_API int listViewEditLabel(PlatformWindow* list, int row);

// The bottom tool strip of a top-level window, standing in for the menu bar; the window's
// client area shrinks by its height. A plain window with its own procedure (replaceable with
// windowSetProcedure); its child controls command it. One per window: a second call gives
// the existing strip.
constexpr int toolStripHeight = 26;
PLATFORM_API PlatformWindow* toolStripCreate(PlatformWindow* topLevel);
PLATFORM_API PlatformWindow* toolStripGet(PlatformWindow* topLevel);

// The OK button in the title area of a top-level window: clicking it sends messageCommand
// with buttonIdOk to the window. The client area shrinks while it shows.
PLATFORM_API int windowShowOkButton(PlatformWindow* topLevel, int show);
PLATFORM_API int windowClickOkButton(PlatformWindow* topLevel);

// HTML view: shows a page given as text and asks its parent for every inline picture with
// notifyHtmlInlineImage; the parent answers during that notification with htmlViewSetImage
// or htmlViewImageFailed.
struct PlatformHtmlImageRequest {
    PlatformNotifyHeader header;
    const char16_t* name; // the picture's source as written in the page
    PlatformWord cookie;
};
PLATFORM_API PlatformWindow* htmlViewCreate(PlatformWindow* parent, int id,
                                            const PlatformRect* rect);
PLATFORM_API int htmlViewClear(PlatformWindow* view);
PLATFORM_API int htmlViewAddText(PlatformWindow* view, const char* utf8, int length);
// The page is complete: it is laid out and its pictures are asked for.
PLATFORM_API int htmlViewEndOfSource(PlatformWindow* view);
// The view copies the bitmap; the caller keeps it.
PLATFORM_API int htmlViewSetImage(PlatformWindow* view, PlatformWord cookie, PlatformBitmap* bitmap,
                                  int width, int height);
PLATFORM_API int htmlViewImageFailed(PlatformWindow* view, PlatformWord cookie);
// The page's text as shown (for checks); its length.
PLATFORM_API int htmlViewGetPlainText(PlatformWindow* view, char16_t* buffer, int capacity);
