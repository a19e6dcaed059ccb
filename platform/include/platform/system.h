// System services: paths, programs, debug output, time, help, and the windows of other
// processes.
#pragma once

#include <cstdint>

#include "platform/types.h"

// The running program's full path (links resolved) into buffer; its length, or -1 when it
// does not fit or cannot be read.
PLATFORM_API int systemProgramPath(char16_t* buffer, int capacity);
// The documents folder: $XDG_DOCUMENTS_DIR, else $HOME/Documents; its length or -1.
PLATFORM_API int systemDocumentsFolder(char16_t* buffer, int capacity);
// Starts a program with arguments (null-terminated array, may be null) and does not wait.
// 0, or -1 when it could not be started.
PLATFORM_API int systemStartProgram(const char16_t* path, const char16_t* const* arguments);
// Writes the text to standard error as UTF-8.
PLATFORM_API void systemDebugOutput(const char16_t* text);
// Milliseconds since an arbitrary start, wrapping at 2^32.
PLATFORM_API std::uint32_t systemTickCount();

// The help viewer: shows an HTML file (a relative path is taken beside the program) at the
// anchor named topic (null or empty: the top). 0, or -1 when the file cannot be read.
PLATFORM_API int helpShow(const char16_t* file, const char16_t* topic);
// The file and topic the viewer shows now as "path#topic" (or "path"); its length, -1 closed.
PLATFORM_API int helpGetLocation(char16_t* buffer, int capacity);
PLATFORM_API int helpClose();

// Other processes' windows. A top-level window published under its class name can be found,
// raised with its owned windows and asked to close by any process of the same user, through a
// local stream socket named after the class: $XDG_RUNTIME_DIR/platform-window-<class> (without
// XDG_RUNTIME_DIR, /tmp/platform-<uid>/ made private), the class name's UTF-8 bytes other than
// letters, digits, '-', '_' and '.' written %XX ("Orvik BE" is "Orvik%20BE"). A program that
// does not link this layer speaks the same protocol: connect, write one line "ping", "front"
// or "close" ending in "\n", read the answer line "ok". A refused connection means nobody has
// the window. 0 or -1.
PLATFORM_API int windowPublish(PlatformWindow* topLevel);
// 1 when a window of the class is published by a live process, else 0.
PLATFORM_API int remoteWindowExists(const char16_t* className);
// 0 when the window's process has it raised, -1 when none answers.
PLATFORM_API int remoteWindowBringToFront(const char16_t* className);
// Posts messageClose to that window; 0 or -1. Does not wait for the window to close.
PLATFORM_API int remoteWindowPostClose(const char16_t* className);

// A per-user lock across processes, named by name: acquire waits until the lock is free.
// Held across "is one running? if not, publish mine" it makes the single-instance check
// atomic. Null on failure.
struct PlatformUserLock;
PLATFORM_API PlatformUserLock* userLockAcquire(const char16_t* name);
PLATFORM_API void userLockRelease(PlatformUserLock* lock);

// The busy cursor over every window while on is non-zero; calls nest (each on needs an off).
PLATFORM_API int systemSetBusyCursor(int on);
