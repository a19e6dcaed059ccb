// Window classes, windows, messages and the message loop.
#pragma once

#include <cstdint>

#include "platform/types.h"

using PlatformWindowProcedure = PlatformWord (*)(PlatformWindow* window, unsigned message,
                                                 PlatformWord first, PlatformWord second);

enum PlatformClassStyle : unsigned {
    classStyleRedrawOnResize = 0x0001, // the whole window is invalidated on every size change
    classStyleDoubleClicks = 0x0002,   // double clicks arrive as messageLeftButtonDoubleClick
};

struct PlatformWindowClass {
    const char16_t* name;
    PlatformWindowProcedure procedure;
    unsigned style;            // PlatformClassStyle bits
    PlatformColour background; // erases invalidated areas when asked to
    int hasBackground;         // 0: no erase at all
};

enum PlatformWindowStyle : unsigned {
    windowStyleVisible = 0x0001,
    windowStyleChild = 0x0002,
    windowStyleBorder = 0x0004,
    windowStyleVerticalScroll = 0x0008,
};

// Position or size word meaning "let the platform choose".
constexpr int windowDefault = INT32_MIN;

struct PlatformMessage {
    PlatformWindow* window; // null for messages of the thread (messageQuit)
    unsigned message;
    PlatformWord first;
    PlatformWord second;
    std::uint32_t time;      // tick count when the message was made
    PlatformPoint point;     // pointer position on the screen at that time
    std::uint32_t character; // for key-down: the character messageTranslate makes of it, 0 none
    unsigned modifiers;      // PlatformAcceleratorFlags held when the message was made
};

struct PlatformPaint {
    PlatformDc* dc;
    PlatformRect area; // the invalid area being painted, client coordinates
    int erase;         // non-zero when the background still needs erasing
};

// Brings the platform up on the calling thread, which becomes the user-interface thread.
// Every other call does this on first use; calling it again does nothing. 0 or -1.
PLATFORM_API int platformInitialise();
// 1 when a display can be had, else 0; starts nothing, so it can be asked before anything else
// (without a display the window system ends the process). A display is the X server that
// DISPLAY names or the Wayland compositor WAYLAND_DISPLAY names taking connections, or a
// platform that QT_QPA_PLATFORM names.
PLATFORM_API int platformDisplayAvailable();
// Releases the window-system objects the platform keeps (the help viewer among them) and then
// the application object it made, so that none is left to the exit handlers. The last call of a
// program on the user-interface thread; 0, or -1 when the platform is not up on this thread.
PLATFORM_API int platformShutDown();

// Window classes. register answers 1, or 0 when the name is taken or the record incomplete.
PLATFORM_API int windowClassRegister(const PlatformWindowClass* windowClass);
PLATFORM_API int windowClassUnregister(const char16_t* name);

// Creates a window of a registered class. A child needs a parent; a top-level window may name
// an owner as its parent (it is then brought to the front with it). messageCreate reaches the
// procedure before this returns, with createParameter as its second word; an answer of -1
// destroys the window again and gives null.
PLATFORM_API PlatformWindow* windowCreate(const char16_t* className, const char16_t* title,
                                          unsigned style, int x, int y, int width, int height,
                                          PlatformWindow* parent, int id,
                                          PlatformWord createParameter);
// Sends messageDestroy to the window and then to its children, and frees them. 1/0.
PLATFORM_API int windowDestroy(PlatformWindow* window);
// 1 while the handle names a live window.
PLATFORM_API int windowIsValid(PlatformWindow* window);

PLATFORM_API PlatformWord windowDefaultProcedure(PlatformWindow* window, unsigned message,
                                                 PlatformWord first, PlatformWord second);
// Replaces the window's procedure and gives the previous one, to be called for what the new
// one leaves alone.
PLATFORM_API PlatformWindowProcedure windowSetProcedure(PlatformWindow* window,
                                                        PlatformWindowProcedure procedure);
PLATFORM_API PlatformWord windowCallProcedure(PlatformWindowProcedure procedure,
                                              PlatformWindow* window, unsigned message,
                                              PlatformWord first, PlatformWord second);
PLATFORM_API PlatformWord windowGetUserData(PlatformWindow* window);
PLATFORM_API PlatformWord windowSetUserData(PlatformWindow* window, PlatformWord data);

PLATFORM_API PlatformWindow* windowGetParent(PlatformWindow* window);
PLATFORM_API int windowGetId(PlatformWindow* window);
PLATFORM_API PlatformWindow* windowGetChild(PlatformWindow* parent, int id);
// Copies the class name into buffer (at most capacity units with the terminator); its length.
PLATFORM_API int windowGetClassName(PlatformWindow* window, char16_t* buffer, int capacity);

// show: 1 shows, 0 hides. 1/0.
PLATFORM_API int windowShow(PlatformWindow* window, int show);
PLATFORM_API int windowIsVisible(PlatformWindow* window);
// Moves and sizes the window's outer rectangle (screen coordinates for a top-level window,
// parent client coordinates for a child).
PLATFORM_API int windowMove(PlatformWindow* window, int x, int y, int width, int height);
PLATFORM_API int windowGetRect(PlatformWindow* window, PlatformRect* rect); // screen
// A top-level window's rectangle when neither maximised nor full screen (as windowGetRect
// reads it), and whether it is maximised now. 1/0.
PLATFORM_API int windowGetPlacement(PlatformWindow* window, PlatformRect* normal, int* maximised);
// Maximises a top-level window (1) or gives it back its normal rectangle (0). 1/0.
PLATFORM_API int windowSetMaximised(PlatformWindow* window, int on);
// The client area: (0, 0, width, height). The tool strip and the title-area OK strip of a
// top-level window lie outside it.
PLATFORM_API int windowGetClientRect(PlatformWindow* window, PlatformRect* rect);
PLATFORM_API int windowClientToScreen(PlatformWindow* window, PlatformPoint* point);
PLATFORM_API int windowScreenToClient(PlatformWindow* window, PlatformPoint* point);
PLATFORM_API int windowSetText(PlatformWindow* window, const char16_t* text);
// Copies the text into buffer (capacity units with the terminator); the text's full length.
PLATFORM_API int windowGetText(PlatformWindow* window, char16_t* buffer, int capacity);
PLATFORM_API int windowEnable(PlatformWindow* window, int enable);
// Raises the window and activates it; with includeOwned its owned top-level windows too.
PLATFORM_API int windowBringToFront(PlatformWindow* window, int includeOwned);
PLATFORM_API int windowSetFullScreen(PlatformWindow* window, int on);

// Adds rect (null: the whole client area) to the window's invalid area. Safe from any thread;
// the paint message follows when the window thread has nothing else queued.
PLATFORM_API int windowInvalidate(PlatformWindow* window, const PlatformRect* rect, int erase);
PLATFORM_API int windowValidate(PlatformWindow* window, const PlatformRect* rect);
// Paints the window now when anything of it is invalid.
PLATFORM_API int windowUpdate(PlatformWindow* window);
// Only while handling messagePaint: a device context on the window clipped to the invalid
// area, which becomes valid at windowEndPaint.
PLATFORM_API PlatformDc* windowBeginPaint(PlatformWindow* window, PlatformPaint* paint);
PLATFORM_API int windowEndPaint(PlatformWindow* window, PlatformPaint* paint);
// A device context on the whole client area outside painting (measuring, capabilities).
PLATFORM_API PlatformDc* windowGetDc(PlatformWindow* window);
PLATFORM_API int windowReleaseDc(PlatformWindow* window, PlatformDc* dc);

// Pointer capture: every pointer message goes to the capturing window, in its coordinates.
PLATFORM_API PlatformWindow* windowSetCapture(PlatformWindow* window); // the previous one
PLATFORM_API int windowReleaseCapture();
PLATFORM_API PlatformWindow* windowGetCapture();
PLATFORM_API PlatformWindow* windowSetFocus(PlatformWindow* window); // the previous one
PLATFORM_API PlatformWindow* windowGetFocus();
// The application buttons (F9, F10) arrive as keyAppButton1/2 at this window; null unassigns.
PLATFORM_API int windowAssignAppButtons(PlatformWindow* window);

// Timers post messageTimer with the id every period milliseconds until killed.
PLATFORM_API int windowSetTimer(PlatformWindow* window, int id, int periodMilliseconds);
PLATFORM_API int windowKillTimer(PlatformWindow* window, int id);

// Messages. post is safe from any thread; a null window posts to the user-interface thread
// itself. 1 when queued.
PLATFORM_API int messagePost(PlatformWindow* window, unsigned message, PlatformWord first,
                             PlatformWord second);
PLATFORM_API int messagePostQuit(int exitCode);
// Runs call(user) on the user-interface thread between two messages, in the top-level loop
// or in a modal one, as a posted message would be taken; safe from any thread. For what must
// not run inside the handler at hand, such as a box that a draw would otherwise hold the
// drawing locked behind. 1 when queued.
using PlatformPostedCall = void (*)(void* user);
PLATFORM_API int messagePostCall(PlatformPostedCall call, void* user);
// Calls the window's procedure and gives its answer; from another thread it waits until the
// user-interface thread has done so.
PLATFORM_API PlatformWord messageSend(PlatformWindow* window, unsigned message, PlatformWord first,
                                      PlatformWord second);
// Waits for the next message: 1, or 0 for messageQuit (message filled in both cases).
PLATFORM_API int messageGet(PlatformMessage* message);
// 1 and the next message when one is ready (removed when remove is non-zero), else 0.
PLATFORM_API int messagePeek(PlatformMessage* message, int remove);
// Queues the character message that a key-down message types. 1 when one was queued.
PLATFORM_API int messageTranslate(const PlatformMessage* message);
PLATFORM_API PlatformWord messageDispatch(const PlatformMessage* message);
// Dispatches everything that is ready, paint included; how many messages were dispatched.
// A quit message found on the way stays queued.
PLATFORM_API int messagePump();

// Accelerators: a key with modifier bits gives a command.
enum PlatformAcceleratorFlags : unsigned {
    acceleratorShift = 0x04,
    acceleratorControl = 0x08,
    acceleratorAlt = 0x10,
};

struct PlatformAccelerator {
    unsigned modifiers; // PlatformAcceleratorFlags
    unsigned key;       // virtual key
    int command;
};

PLATFORM_API PlatformAccelerators* acceleratorsCreate(const PlatformAccelerator* entries,
                                                      int count);
PLATFORM_API void acceleratorsDelete(PlatformAccelerators* table);
// When the message is a key-down of one of the table's keys with exactly its modifiers, sends
// messageCommand (command low, 1 high 16 bits) to window and answers 1; else 0.
PLATFORM_API int acceleratorsTranslate(PlatformWindow* window, PlatformAccelerators* table,
                                       const PlatformMessage* message);
