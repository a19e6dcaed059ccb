// What the layer's sources share: the records behind the handles and the state of the
// user-interface thread. Never installed, never seen outside platform/.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QObject>
#include <QPainter>
#include <QRegion>
#include <QString>
#include <QWidget>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/controls.h"
#include "platform/draw.h"
#include "platform/modal.h"
#include "platform/window.h"

namespace platform {

enum class WindowKind { custom, control, toolStrip, dialog };

struct ControlData;

} // namespace platform

struct PlatformWindow {
    platform::WindowKind kind = platform::WindowKind::custom;
    std::u16string className;
    PlatformWindowProcedure procedure = nullptr;
    PlatformWord userData = 0;
    PlatformWindow* parent = nullptr; // parent of a child, owner of a top-level window
    int id = 0;
    unsigned style = 0;
    unsigned classStyle = 0;
    PlatformColour background = 0xFFFFFF;
    bool hasBackground = false;
    QWidget* frame = nullptr;  // what moves and shows: the top-level frame or the child itself
    QWidget* client = nullptr; // what is drawn on and takes input
    QImage backing;            // the drawn pixels of a custom window, at the window's ratio
    // Guarded by the state's mutex: invalidation comes from any thread.
    QRegion invalid;
    bool eraseNeeded = false;
    bool painting = false;
    bool paintedThisMessage = false;
    QSize reportedSize{-1, -1};
    QSize clientSize{0, 0}; // guarded by the state's mutex, for invalidation from any thread
    std::vector<PlatformWindow*> children;
    QWidget* okStrip = nullptr;
    PlatformWindow* toolStrip = nullptr;
    platform::ControlData* control = nullptr;
    std::map<int, QObject*> timers;
    QRect restoreGeometry; // before full screen
    bool fullScreen = false;
    QObject* publisher = nullptr; // answers other processes while the window is published
};

struct PlatformBitmap {
    QImage image; // Format_RGB32; its device pixel ratio says how many pixels a side make one
};

struct PlatformPen {
    int style = penSolid;
    int width = 1;
    PlatformColour colour = 0;
    bool stock = false;
};

struct PlatformBrush {
    PlatformColour colour = 0xFFFFFF;
    bool null = false;
    bool stock = false;
};

struct PlatformFont {
    QFont font;
    int escapement = 0;
};

struct PlatformIcon {
    QImage image; // ARGB32 premultiplied
    int size = 32;
};

struct PlatformDc {
    bool memory = false;
    PlatformWindow* window = nullptr;
    PlatformBitmap* bitmap = nullptr; // selected into a memory context
    PlatformBitmap* placeholder = nullptr;
    PlatformPen* pen = nullptr;
    PlatformBrush* brush = nullptr;
    PlatformFont* font = nullptr;
    PlatformColour textColour = 0;
    PlatformColour backColour = 0xFFFFFF;
    int backMode = backOpaque;
    int stretchMode = stretchNearest;
    bool clipped = false;
    QRegion clip;
    // Device pixels per logical pixel of the display it was made for: what its compatible
    // bitmaps and contexts are made at.
    int ratio = 1;
};

namespace platform {

struct SentCall {
    PlatformWindow* window;
    unsigned message;
    PlatformWord first;
    PlatformWord second;
    PlatformWord answer = 0;
    bool done = false;
};

class WakeObject;

// A hook that stands in for a modal thing, and the word its setter gave for it.
template <typename Hook>
struct HookSlot {
    Hook hook = nullptr;
    void* user = nullptr;
};

struct State {
    std::thread::id uiThread;
    bool up = false;
    bool ownsApplication = false; // the layer made the QApplication and takes it down
    std::mutex mutex;             // guards posted, sent, live and every window's invalid area
    std::condition_variable sentDone;
    std::deque<PlatformMessage> posted;
    std::deque<std::pair<PlatformPostedCall, void*>> calls;
    std::deque<SentCall*> sent;
    std::set<PlatformWindow*> live;
    bool wakePending = false;
    // User-interface thread only.
    std::map<std::u16string, PlatformWindowClass> classes;
    std::map<std::u16string, std::u16string> classNames; // keeps the names' storage
    PlatformWindow* capture = nullptr;
    PlatformWindow* appButtons = nullptr;
    PlatformWindow* lastFocus = nullptr;
    WakeObject* wake = nullptr;
    int modalDepth = 0;
    int handlerDepth = 0;
    HookSlot<PlatformMessageBoxHook> messageBox;
    HookSlot<PlatformMenuHook> menu;
    HookSlot<PlatformFileDialogHook> fileDialog;
    HookSlot<PlatformDialogHook> dialog;
    int beeps = 0;
    unsigned lastBeep = 0;
};

State& state();
bool ensureUp();
bool onUiThread();
bool isLive(PlatformWindow* window);

QString toQString(const char16_t* text, int length = -1);
int copyOut(const QString& text, char16_t* buffer, int capacity);
std::u16string toU16(const QString& text);
QColor toQColor(PlatformColour colour);
QRect toQRect(const PlatformRect& rect);
PlatformRect fromQRect(const QRect& rect);

// Windows.
PlatformWindow* windowOfWidget(QWidget* widget);
void bindWidget(QWidget* widget, PlatformWindow* window);
void layoutFrame(PlatformWindow* window);
void syncClientSize(PlatformWindow* window);
PlatformWindow* makeWindow(WindowKind kind, PlatformWindow* parent, int id, unsigned style);
PlatformWord callProcedure(PlatformWindow* window, unsigned message, PlatformWord first,
                           PlatformWord second);
QWidget* parentWidgetFor(PlatformWindow* parent);
void postInput(PlatformWindow* window, unsigned message, PlatformWord first, PlatformWord second,
               std::uint32_t character = 0);
void wakeLoop();
void dispatchReady(bool allowQuit);
void notifyParent(PlatformWindow* control, unsigned code);
QWidget* makeClientWidget(QWidget* parent, PlatformWindow* window);
QWidget* makeFrameWidget(QWidget* owner, PlatformWindow* window);
void resetBacking(PlatformWindow* window);
PlatformWindow* topLevelOf(PlatformWindow* window);
// Controls keep their text in their widget.
bool controlSetText(PlatformWindow* control, const QString& text);
bool controlGetText(PlatformWindow* control, QString* text);
void controlRelease(PlatformWindow* control);

// Drawing. Contexts take logical pixels; a surface holds ratio x ratio device pixels for each.
int ratioOf(const QImage& image);
int windowRatio(PlatformWindow* window);
QImage* dcTarget(PlatformDc* dc);
void dcTouched(PlatformDc* dc);
PlatformDc* makeWindowDc(PlatformWindow* window);
QFont defaultFont();

// Modal loops dispatch the layer's queued messages while they run.
struct ModalScope {
    ModalScope() { ++state().modalDepth; }
    ~ModalScope() { --state().modalDepth; }
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;
};

// Counts window procedures running inside Qt's event handlers: deferred deletions wait until
// none is on the stack.
struct HandlerScope {
    HandlerScope() { ++state().handlerDepth; }
    ~HandlerScope() { --state().handlerDepth; }
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;
};

} // namespace platform
