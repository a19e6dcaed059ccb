// Waiting for framework threads, sleeping, and running two functions against each other.
#include <sched.h>

#include <cstdlib>
#include <memory>

#include "thread_table.h"

using namespace kalmo::concurrency;

namespace {

struct FreeBlock {
    void operator()(void* block) const { std::free(block); }
};

struct ThreadDeletion {
    void operator()(KalmoThread* thread) const { deleteThread(thread); }
};

} // namespace

KALMO_API int waitThreadTermination(std::int32_t time, int count, KalmoThread** threads) {
    if (count <= 0 || threads == nullptr) {
        return kalmoNotFound;
    }
    std::lock_guard<std::recursive_mutex> held(threadStateLock());
    std::unique_ptr<KalmoPlatformThread*, FreeBlock> handles(static_cast<KalmoPlatformThread**>(
        std::malloc(sizeof(KalmoPlatformThread*) * static_cast<std::size_t>(count))));
    if (!handles) {
        return kalmoFailed;
    }
    for (int i = 0; i < count; ++i) {
        // Never started, or stopped: there is no platform thread left to wait for.
        if (threads[i] == nullptr || threads[i]->handle == nullptr) {
            return kalmoNotFound;
        }
        handles.get()[i] = threads[i]->handle;
    }
    int result = 0;
    WaitOutcome outcome = waitAtBlockingPoint(threadEnds(), deadlineAfter(time), [&] {
        for (int i = 0; i < count; ++i) {
            if (handles.get()[i]->ended) {
                result = threads[i]->result;
                return true;
            }
        }
        return false;
    });
    return outcome == WaitOutcome::timedOut ? kalmoTimeOut : result;
}

KALMO_API int sleepThread(std::int32_t time) {
    // Nothing else ever notifies this one; a stop or resume request still reaches it.
    Waitable sleeping;
    waitAtBlockingPoint(sleeping, deadlineAfter(time), [] { return false; });
    if (waitMilliseconds(time) == 0) {
        sched_yield();
    }
    return kalmoOk;
}

KALMO_API int orPar(KalmoThreadFunction a, KalmoThreadFunction b, KalmoWord argumentA,
                    KalmoWord argumentB) {
    // Deleted also when the caller is itself stopped during the wait; the one still running
    // is stopped by its deletion.
    std::unique_ptr<KalmoThread, ThreadDeletion> threadA(createThread(a, argumentA));
    if (!threadA) {
        return kalmoFailed;
    }
    std::unique_ptr<KalmoThread, ThreadDeletion> threadB(createThread(b, argumentB));
    if (!threadB) {
        return kalmoFailed;
    }
    int result = startThread(threadA.get());
    if (result == kalmoOk) {
        result = startThread(threadB.get());
        if (result == kalmoOk) {
            KalmoThread* both[2] = {threadA.get(), threadB.get()};
            result = waitThreadTermination(-1, 2, both);
        }
    }
    return result;
}
