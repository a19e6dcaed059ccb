// The process-wide state behind framework threads: the thread-state lock, the thread table
// from platform thread identifier to running thread, and the waitable every ending thread
// notifies.
#pragma once

#include <mutex>

#include "blocking_point.h"

namespace kalmo::concurrency {

// Serialises start, stop, suspend, delete and wait. Re-entrant: deleteThread stops under it.
std::recursive_mutex& threadStateLock();

// Its lock guards every platform thread's record and ended fields; notified at each end.
Waitable& threadEnds();

// Makes the thread table once; false when memory ran out.
bool ensureThreadTable();

// Enters the calling platform thread into the table; false when it cannot be entered.
bool registerCurrentThread(KalmoPlatformThread* thread);
void unregisterCurrentThread();

} // namespace kalmo::concurrency
