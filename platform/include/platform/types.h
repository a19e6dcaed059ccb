// Handles, records and numbers shared by every part of the platform layer.
#pragma once

#include <cstdint>

// The platform layer offers C-linkage functions under plain names, as Kalmo does.
#define PLATFORM_API extern "C" __attribute__((visibility("default")))

// One message word: an int or an address.
using PlatformWord = std::intptr_t;

struct PlatformWindow;
struct PlatformDc;
struct PlatformBitmap;
struct PlatformPen;
struct PlatformBrush;
struct PlatformFont;
struct PlatformIcon;
struct PlatformMenu;
struct PlatformAccelerators;

// Right and bottom are exclusive, as everywhere in this layer.
struct PlatformRect {
    int left;
    int top;
    int right;
    int bottom;
};

struct PlatformPoint {
    int x;
    int y;
};

struct PlatformSize {
    int width;
    int height;
};

// 0x00RRGGBB, the same order as a bitmap's pixels without their top byte.
using PlatformColour = std::uint32_t;

constexpr PlatformColour platformRgb(unsigned red, unsigned green, unsigned blue) {
    return ((red & 0xFFu) << 16) | ((green & 0xFFu) << 8) | (blue & 0xFFu);
}

// Packs a pointer position the way pointer messages carry it: x in the low, y in the high
// 16 bits, each as a signed 16-bit number.
constexpr PlatformWord platformPackPoint(int x, int y) {
    return static_cast<PlatformWord>((static_cast<std::uint32_t>(x) & 0xFFFFu) |
                                     ((static_cast<std::uint32_t>(y) & 0xFFFFu) << 16));
}
constexpr int platformPointX(PlatformWord packed) {
    return static_cast<std::int16_t>(static_cast<std::uint32_t>(packed) & 0xFFFFu);
}
constexpr int platformPointY(PlatformWord packed) {
    return static_cast<std::int16_t>((static_cast<std::uint32_t>(packed) >> 16) & 0xFFFFu);
}

// Message numbers. They keep the handheld's values because message words travel inside
// events whose receivers compare them (the notify message is 78).
enum PlatformMessageId : unsigned {
    messageNull = 0x0000,
    messageCreate = 0x0001,
    messageDestroy = 0x0002,
    messageMove = 0x0003,
    messageSize = 0x0005,      // second: width low, height high 16 bits
    messageActivate = 0x0006,  // first: 0 inactive, 1 active
    messageSetFocus = 0x0007,  // first: the window losing the focus
    messageKillFocus = 0x0008, // first: the window gaining the focus, or 0
    messagePaint = 0x000F,
    messageClose = 0x0010,
    messageQuit = 0x0012, // first: the exit code
    messageEraseBackground = 0x0014,
    messageSettingChange = 0x001A,
    messageNotify = 0x004E, // first: control identifier, second: PlatformNotifyHeader*
    messageHelp = 0x0053,
    messageNonClientActivate = 0x0086,
    messageKeyDown = 0x0100,
    messageKeyUp = 0x0101,
    messageChar = 0x0102,
    messageInitDialog = 0x0110, // second: the dialog's parameter
    messageCommand = 0x0111,    // first: id low, notification code high 16 bits; second: control
    messageTimer = 0x0113,      // first: the timer id
    messageHorizontalScroll = 0x0114,
    messageControlColourButton = 0x0135,
    messageControlColourStatic = 0x0138,
    messageMouseMove = 0x0200, // first: key state, second: packed position
    messageLeftButtonDown = 0x0201,
    messageLeftButtonUp = 0x0202,
    messageLeftButtonDoubleClick = 0x0203,
    messageRightButtonDown = 0x0204, // the same words as the left button's
    messageRightButtonUp = 0x0205,
    messageMiddleButtonDown = 0x0207,
    messageMiddleButtonUp = 0x0208,
    // first: key state low, the wheel's turn high 16 bits (signed, 120 a notch, positive away
    // from the user; fine wheels send parts of a notch); second: packed client position
    messageMouseWheel = 0x020A,
    messageUser = 0x0400,
};

// Key state bits in the first word of pointer messages.
enum PlatformKeyState : unsigned {
    keyStateLeftButton = 0x0001,
    keyStateRightButton = 0x0002,
    keyStateShift = 0x0004,
    keyStateControl = 0x0008,
    keyStateMiddleButton = 0x0010,
};

// Bits of the second word of key messages: repeat count in bits 0-15.
constexpr std::uint32_t keyFlagPreviousDown = 1u << 30;
constexpr std::uint32_t keyFlagReleased = 1u << 31;

// Virtual key codes. Letters and digits are their upper-case ASCII codes.
// The hardware application buttons 1 and 2 are the keys F9 and F10 while they are assigned to
// a window (windowAssignAppButtons); otherwise F9 and F10 are plain function keys.
enum PlatformVirtualKey : unsigned {
    keyBack = 0x08,
    keyTab = 0x09,
    keyReturn = 0x0D,
    keyShift = 0x10,
    keyControl = 0x11,
    keyMenu = 0x12,
    keyEscape = 0x1B,
    keySpace = 0x20,
    keyPageUp = 0x21,
    keyPageDown = 0x22,
    keyEnd = 0x23,
    keyHome = 0x24,
    keyLeft = 0x25,
    keyUp = 0x26,
    keyRight = 0x27,
    keyDown = 0x28,
    keyInsert = 0x2D,
    keyDelete = 0x2E,
    keyNumpad0 = 0x60,
    keyMultiply = 0x6A,
    keyAdd = 0x6B,
    keySubtract = 0x6D,
    keyDecimal = 0x6E,
    keyDivide = 0x6F,
    keyF1 = 0x70,
    keyF9 = 0x78,
    keyF10 = 0x79,
    keyF12 = 0x7B,
    keyPlusEquals = 0xBB, // the main keyboard's =/+ key
    keyMinus = 0xBD,      // the main keyboard's -/_ key
    keyAppButton1 = 0xC1,
    keyAppButton2 = 0xC2,
};

// Answers of message boxes and the identifiers of the standard buttons.
enum PlatformButtonId : int {
    buttonIdOk = 1,
    buttonIdCancel = 2,
    buttonIdYes = 6,
    buttonIdNo = 7,
};
