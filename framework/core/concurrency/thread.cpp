// Framework thread records, their platform threads and the thread entry.
#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <exception>
#include <new>

#include "held_mutexes.h"
#include "thread_table.h"

using namespace kalmo::concurrency;

namespace {

// The state field is written by the ending thread without the thread-state lock.
std::atomic_ref<int> stateOf(KalmoThread* thread) { return std::atomic_ref<int>(thread->state); }

// The thread entry and the record's handle each give up their share here, in either order. The one
// whose fetch_sub returns 1 is the last and deletes the object, so a caller must not use the
// pointer afterwards.
void releasePlatformThread(KalmoPlatformThread* platform) {
    if (platform->references.fetch_sub(1) == 1) {
        delete platform;
    }
}

// After this the platform thread never touches the record again.
void detachRecord(KalmoPlatformThread* platform) {
    // publishEnd holds the same lock while it writes, so it has either finished with the record or
    // will find null here.
    std::lock_guard<std::mutex> held(threadEnds().lock);
    platform->record = nullptr;
}

// Detaching comes first, because after the release the platform object may no longer exist.
void dropHandle(KalmoThread* thread) {
    if (thread->handle != nullptr) {
        detachRecord(thread->handle);
        releasePlatformThread(thread->handle);
        thread->handle = nullptr;
    }
}

void publishEnd(KalmoPlatformThread* self, int result) {
    Waitable& ends = threadEnds();
    std::lock_guard<std::mutex> held(ends.lock);
    if (self->record != nullptr) {
        // The result is stored before the state, so a reader that sees threadEnded finds the
        // result in place.
        self->record->result = result;
        stateOf(self->record).store(threadEnded);
        self->record = nullptr;
    }
    // Set for a detached thread too, whose record gets neither result nor state.
    self->ended = true;
    ends.changed.notify_all();
}

void* threadEntry(void* parameter) {
    auto* self = static_cast<KalmoPlatformThread*>(parameter);
    // Stays the result if registration fails, in which case the thread's function is not run.
    int result = kalmoFailed;
    if (registerCurrentThread(self)) {
        // exitThread and a stop unwind to here; destructors on the way run.
        try {
            result = self->function(self->argument);
        } catch (const ThreadExitUnwind& exit) {
            result = exit.result;
        } catch (const ThreadStopUnwind&) {
            // the record is detached already, so the result is not stored
        }
        unregisterCurrentThread();
    }
    // Must come before the end is published, so that whoever sees the thread ended finds its
    // mutexes free.
    releaseHeldMutexes();
    publishEnd(self, result);
    // The last use of self, as this may delete it.
    releasePlatformThread(self);
    return nullptr;
}

// Called with the thread-state lock held, for a record that is neither running nor suspended. If
// no thread can be made, the record gets back its earlier state, result and handle.
int launch(KalmoThread* thread) {
    auto* platform = new (std::nothrow) KalmoPlatformThread;
    if (platform == nullptr) {
        return kalmoFailed;
    }
    // Copied, so the new thread does not read these fields from the record, which may be changed
    // or freed while it runs.
    platform->function = thread->function;
    platform->argument = thread->argument;
    platform->record = thread;

    // Running is set first: a thread that ends at once must not be overwritten by it.
    int previousState = stateOf(thread).load();
    int previousResult = thread->result;
    stateOf(thread).store(threadRunning);
    thread->result = 0;

    pthread_attr_t attributes;
    bool made = pthread_attr_init(&attributes) == 0;
    if (made) {
        // The thread is never joined; its end is announced through publishEnd instead.
        pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
        pthread_t created;
        made = pthread_create(&created, &attributes, threadEntry, platform) == 0;
        pthread_attr_destroy(&attributes);
    }
    if (!made) {
        stateOf(thread).store(previousState);
        thread->result = previousResult;
        // No thread was created, so nobody shares this object and it is deleted without counting
        // references.
        delete platform;
        return kalmoFailed;
    }
    // The old platform object of a restarted record is dropped only now that the new thread
    // exists.
    dropHandle(thread);
    thread->handle = platform;
    return kalmoOk;
}

} // namespace

KALMO_API int initConcurrency(void) { return ensureThreadTable() ? kalmoOk : kalmoFailed; }

KALMO_API KalmoThread* createThread(KalmoThreadFunction function, KalmoWord argument) {
    if (function == nullptr) {
        return nullptr;
    }
    // Zeroed memory gives the record a null handle and a result of 0. It comes from calloc, so
    // deleteThread must return it with free.
    auto* thread = static_cast<KalmoThread*>(std::calloc(1, sizeof(KalmoThread)));
    if (thread != nullptr) {
        thread->function = function;
        thread->argument = argument;
        thread->state = threadCreated;
    }
    return thread;
}

KALMO_API int startThread(KalmoThread* thread) {
    if (thread == nullptr) {
        return kalmoFailed;
    }
    std::lock_guard<std::recursive_mutex> held(threadStateLock());
    int expected = threadSuspended;
    // On failure the exchange writes the actual state into expected, and the check for a running
    // thread below relies on that. A created record, for instance, passes both checks and is
    // launched.
    if (stateOf(thread).compare_exchange_strong(expected, threadRunning)) {
        if (thread->handle == nullptr) {
            stateOf(thread).store(threadSuspended);
            return kalmoNotFound;
        }
        // Cleared before the interruption, so a thread woken by it no longer finds the request.
        thread->handle->suspendRequested.store(false);
        interruptBlockingPoint(thread->handle);
        return kalmoOk;
    }
    if (expected == threadRunning) {
        return kalmoOk;
    }
    if (!ensureThreadTable()) {
        return kalmoFailed;
    }
    return launch(thread);
}

// Asks the thread to stop and returns without waiting for it; the unwinding happens later, on that
// thread.
KALMO_API int stopThread(KalmoThread* thread) {
    if (thread == nullptr) {
        return kalmoNotFound;
    }
    std::lock_guard<std::recursive_mutex> held(threadStateLock());
    int state = stateOf(thread).load();
    if (state == threadRunning || state == threadSuspended) {
        KalmoPlatformThread* platform = thread->handle;
        if (platform == nullptr) {
            return kalmoNotFound;
        }
        // Detached before the request is made, so the stopped thread cannot write its end into a
        // record the caller may reuse or free.
        detachRecord(platform);
        platform->stopRequested.store(true);
        interruptBlockingPoint(platform);
        releasePlatformThread(platform);
        thread->handle = nullptr;
    }
    // Also reached for a created or ended record, where this is all that happens; an earlier
    // result is kept.
    stateOf(thread).store(threadEnded);
    return kalmoOk;
}

KALMO_API int suspendThread(KalmoThread* thread) {
    if (thread == nullptr) {
        return kalmoNotFound;
    }
    std::lock_guard<std::recursive_mutex> held(threadStateLock());
    if (stateOf(thread).load() != threadRunning) {
        return kalmoOk;
    }
    if (thread->handle == nullptr) {
        return kalmoNotFound;
    }
    // The ending thread stores threadEnded without the thread-state lock, so the state may have
    // changed since the check above. A plain store could turn an ended thread back into a
    // suspended one.
    int expected = threadRunning;
    // Fails only when the thread has just ended; then there is nothing to suspend.
    if (stateOf(thread).compare_exchange_strong(expected, threadSuspended)) {
        thread->handle->suspendRequested.store(true);
        interruptBlockingPoint(thread->handle);
    }
    return kalmoOk;
}

KALMO_API int deleteThread(KalmoThread* thread) {
    if (thread == nullptr) {
        return kalmoOk;
    }
    std::lock_guard<std::recursive_mutex> held(threadStateLock());
    if (stateOf(thread).load() != threadEnded) {
        // stopThread takes the same lock again, which works because the lock is recursive.
        stopThread(thread);
    }
    // After a stop the handle is already null and this does nothing. An ended record still has its
    // handle, which must be let go before the memory is freed.
    dropHandle(thread);
    std::free(thread);
    return kalmoOk;
}

KALMO_API int exitThread(int result) {
    // A thread already being unwound is on its way out; a second unwinding would end the
    // process.
    if (currentFrameworkThread() == nullptr || std::uncaught_exceptions() > 0) {
        return kalmoNotFound;
    }
    // Caught in threadEntry, which takes the result from it; code after the call in the thread's
    // function does not run.
    throw ThreadExitUnwind{result};
}
