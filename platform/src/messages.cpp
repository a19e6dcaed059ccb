// The message queue: posting from any thread, sending, the loop step and accelerators.
#include <QApplication>
#include <QCursor>
#include <QEvent>

#include "internal.h"
#include "platform/system.h"

// Queues and delivers the layer's messages, and matches key presses against accelerator tables.
// Other threads add posted messages, calls and sent messages under the state's mutex and wake the
// loop; the user-interface thread takes them out in takeNext, which runs sent and posted calls
// itself and returns the rest one at a time. Callers then hand each message to messageDispatch,
// which calls the window procedure. Paint is not queued but made up from a window's invalid area
// when nothing else is waiting.
struct PlatformAccelerators {
    std::vector<PlatformAccelerator> entries;
};

namespace platform {
namespace {

// Point, character and modifiers stay zero here; postInput fills them in, while messagePost leaves
// them so.
PlatformMessage makeMessage(PlatformWindow* window, unsigned message, PlatformWord first,
                            PlatformWord second) {
    PlatformMessage m{};
    m.window = window;
    m.message = message;
    m.first = first;
    m.second = second;
    m.time = systemTickCount();
    return m;
}

// Answers the threads blocked in messageSend. The list is swapped out first so that procedures run
// without the mutex, which they need for posting.
void runSent() {
    State& s = state();
    std::deque<SentCall*> calls;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        calls.swap(s.sent);
    }
    for (SentCall* call : calls) {
        PlatformWord answer = 0;
        // A window that died while the call waited gives 0, but the call is still marked done, or
        // its sender would wait for ever.
        if (isLive(call->window))
            answer = callProcedure(call->window, call->message, call->first, call->second);
        std::lock_guard<std::mutex> lock(s.mutex);
        call->answer = answer;
        // The record lies on the sender's stack and may vanish once the lock is released, so
        // nothing touches it after this block.
        call->done = true;
        s.sentDone.notify_all();
    }
}

void runPostedCalls() {
    State& s = state();
    std::deque<std::pair<PlatformPostedCall, void*>> calls;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        calls.swap(s.calls);
    }
    for (const auto& [call, user] : calls) call(user);
}

// The next message: sent and posted calls run first, then posted messages in order, then
// paint for a visible window with an invalid area.
bool takeNext(PlatformMessage* out, bool remove, bool allowQuit) {
    // Both run before the lock is taken, because they lock the same mutex, as may the code they
    // call.
    runSent();
    runPostedCalls();
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.posted.empty()) {
        // Left at the front for an outer loop to find. Until then it also holds back the messages
        // behind it and all painting.
        if (s.posted.front().message == messageQuit && !allowQuit) return false;
        *out = s.posted.front();
        if (remove) s.posted.pop_front();
        return true;
    }
    // Nothing is removed for a paint, so the same window comes up again until its invalid area is
    // emptied. Many invalidations thus end in one message.
    for (PlatformWindow* w : s.live) {
        if (w->invalid.isEmpty() || w->client == nullptr || !w->client->isVisible()) continue;
        *out = makeMessage(w, messagePaint, 0, 0);
        return true;
    }
    return false;
}

// Qt's processEvents does not carry out deferred deletions by itself, so the loops call this. It
// waits while a handler or modal loop is running, whose widgets may still be in use.
void flushDeletes() {
    if (state().handlerDepth == 0 && state().modalDepth == 0)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// The pointer position and modifiers are those at the time of posting, not of dispatch. The window
// is not checked here; messageDispatch drops the message if it has died by then.
void postInput(PlatformWindow* window, unsigned message, PlatformWord first, PlatformWord second,
               std::uint32_t character) {
    PlatformMessage m = makeMessage(window, message, first, second);
    const QPoint p = QCursor::pos();
    m.point = PlatformPoint{p.x(), p.y()};
    m.character = character;
    const Qt::KeyboardModifiers mods = QGuiApplication::keyboardModifiers();
    m.modifiers = (mods & Qt::ShiftModifier ? acceleratorShift : 0u) |
                  (mods & Qt::ControlModifier ? acceleratorControl : 0u) |
                  (mods & Qt::AltModifier ? acceleratorAlt : 0u);
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        state().posted.push_back(m);
    }
    wakeLoop();
}

void dispatchReady(bool allowQuit) {
    PlatformMessage m;
    // The limit lets the caller go on even if a procedure posts a new message for each one it
    // gets.
    for (int guard = 0; guard < 100000 && takeNext(&m, true, allowQuit); ++guard) {
        if (m.message == messageQuit) break;
        messageDispatch(&m);
    }
}

} // namespace platform

using namespace platform;

PLATFORM_API int messagePost(PlatformWindow* window, unsigned message, PlatformWord first,
                             PlatformWord second) {
    State& s = state();
    if (!s.up) return 0;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // Checked under the lock that also covers the push. A null window is let through, as
        // messagePostQuit needs it.
        if (window != nullptr && s.live.count(window) == 0) return 0;
        s.posted.push_back(makeMessage(window, message, first, second));
    }
    wakeLoop();
    return 1;
}

PLATFORM_API int messagePostCall(PlatformPostedCall call, void* user) {
    State& s = state();
    if (!s.up || call == nullptr) return 0;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.calls.emplace_back(call, user);
    }
    wakeLoop();
    return 1;
}

// The exit code travels in the first word, and messages posted earlier are still delivered first.
PLATFORM_API int messagePostQuit(int exitCode) {
    return messagePost(nullptr, messageQuit, exitCode, 0);
}

// On the user-interface thread this is a plain call that overtakes the queue. From another thread
// it blocks until that thread reaches runSent, so the caller must hold nothing the procedure
// needs.
PLATFORM_API PlatformWord messageSend(PlatformWindow* window, unsigned message, PlatformWord first,
                                      PlatformWord second) {
    State& s = state();
    if (!s.up || !isLive(window)) return 0;
    if (onUiThread()) return callProcedure(window, message, first, second);
    SentCall call{window, message, first, second};
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.sent.push_back(&call);
    }
    wakeLoop();
    std::unique_lock<std::mutex> lock(s.mutex);
    // The condition also covers an answer given before the wait began.
    s.sentDone.wait(lock, [&] { return call.done; });
    return call.answer;
}

// Gives 1 for a message, 0 for quit and -1 when there is no place for the message or the layer
// cannot start.
PLATFORM_API int messageGet(PlatformMessage* message) {
    if (message == nullptr || !ensureUp()) return -1;
    for (;;) {
        if (takeNext(message, true, true)) return message->message == messageQuit ? 0 : 1;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        flushDeletes();
        // Events just handled may have queued messages, so the queue is looked at again before
        // sleeping.
        if (takeNext(message, true, true)) return message->message == messageQuit ? 0 : 1;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

// Never waits. Unlike messageGet it returns 1 for quit too, and with remove at 0 a posted message
// stays queued.
PLATFORM_API int messagePeek(PlatformMessage* message, int remove) {
    if (message == nullptr || !ensureUp()) return 0;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    flushDeletes();
    return takeNext(message, remove != 0, true) ? 1 : 0;
}

// The character message joins the end of the queue, behind anything already posted, and keeps the
// key's second word with its repeat flag.
PLATFORM_API int messageTranslate(const PlatformMessage* message) {
    if (message == nullptr || message->message != messageKeyDown || message->character == 0)
        return 0;
    if (!isLive(message->window)) return 0;
    postInput(message->window, messageChar, static_cast<PlatformWord>(message->character),
              message->second);
    return 1;
}

PLATFORM_API PlatformWord messageDispatch(const PlatformMessage* message) {
    if (message == nullptr || !isLive(message->window)) return 0;
    PlatformWindow* w = message->window;
    if (message->message != messagePaint)
        return callProcedure(w, message->message, message->first, message->second);
    // Cleared first so that an earlier paint does not count for this one.
    w->paintedThisMessage = false;
    const PlatformWord answer = callProcedure(w, messagePaint, 0, 0);
    // A procedure that ignores paint would otherwise be asked again at once, for ever.
    if (isLive(w) && !w->paintedThisMessage) windowValidate(w, nullptr);
    return answer;
}

// Runs rounds of Qt events and messages until a round dispatches nothing, and returns how many
// were dispatched. Quit is left in the queue.
PLATFORM_API int messagePump() {
    if (!ensureUp()) return 0;
    int count = 0;
    for (int round = 0; round < 1000; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        flushDeletes();
        PlatformMessage m;
        bool any = false;
        // The count runs across all rounds, so 100000 is the limit for the whole call.
        while (count < 100000 && takeNext(&m, true, false)) {
            messageDispatch(&m);
            ++count;
            any = true;
        }
        if (!any) break;
    }
    return count;
}

// Copies the entries, so the caller's array may go afterwards; the table itself is freed with
// acceleratorsDelete. A count of 0 gives an empty table, even with null entries.
PLATFORM_API PlatformAccelerators* acceleratorsCreate(const PlatformAccelerator* entries,
                                                      int count) {
    if (count < 0 || (count > 0 && entries == nullptr)) return nullptr;
    auto* table = new (std::nothrow) PlatformAccelerators;
    if (table == nullptr) return nullptr;
    table->entries.assign(entries, entries + count);
    return table;
}

PLATFORM_API void acceleratorsDelete(PlatformAccelerators* table) { delete table; }

PLATFORM_API int acceleratorsTranslate(PlatformWindow* window, PlatformAccelerators* table,
                                       const PlatformMessage* message) {
    if (table == nullptr || message == nullptr || message->message != messageKeyDown) return 0;
    if (!isLive(window)) return 0;
    const unsigned key = static_cast<unsigned>(message->first) & 0xFFFFu;
    // Held modifiers must equal the entry's exactly: Control+Shift+S does not set off an entry for
    // Control+S.
    const unsigned held =
        message->modifiers & (acceleratorShift | acceleratorControl | acceleratorAlt);
    for (const PlatformAccelerator& entry : table->entries) {
        if (entry.key != key || entry.modifiers != held) continue;
        // The first matching entry wins, and its command is sent, not posted, so it has run by the
        // time 1 is returned. It goes to the given window, whichever one the key was meant for.
        messageSend(window, messageCommand,
                    static_cast<PlatformWord>((static_cast<unsigned>(entry.command) & 0xFFFFu) |
                                              (commandAccelerator << 16)),
                    0);
        return 1;
    }
    return 0;
}
