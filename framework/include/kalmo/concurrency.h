// Mutexes, sync signals and framework threads: the only synchronisation and threads the
// framework, the shell and the components use. Times are signed 32-bit nanoseconds, -1 for no
// limit, waited as whole milliseconds (divided by 1000000, plus one when the remainder is at
// least 500000).
//
// Stopping and suspending. A thread cannot be killed or frozen safely from outside here, so
// stopThread and suspendThread are requests that the framework thread takes up at its next
// blocking point inside Kalmo: receiveSyncSignal, sleepThread and waitThreadTermination (a
// thread already blocked there is woken). A stopped thread is unwound from that point back to
// its thread entry, running the destructors on its way; a suspended one stays parked there,
// consuming nothing it waits for, until startThread resumes it or stopThread ends it. A thread
// that never blocks in Kalmo cannot be stopped or suspended: it runs on, detached from its
// record, until its function returns. lockMutex is not a blocking point: it always returns
// with the mutex held. A thread waiting in waitThreadTermination holds the thread-state lock,
// so requests for it from other threads wait until its wait ends. exitThread unwinds the same
// way as a stop.
//
// The unwinding is a private C++ exception that only the thread entry catches. Code on a
// framework thread must let it pass: no catch (...) that swallows, and no blocking Kalmo call
// from a noexcept function (destructors included) on a thread that may be stopped. While a
// thread is being unwound, its blocking calls are ordinary ones and exitThread returns.
//
// Framework mutexes still held by a framework thread when it ends (by return, exitThread or
// stop) are released for it, so an ending thread never leaves one held; the next waiter gets
// it as it would an abandoned one.
#pragma once

#include <cstdint>

#include "kalmo/base.h"

// ---- Mutexes -------------------------------------------------------------------------

// Re-entrant: the holder may lock it again and must unlock it as often. Created unowned.
struct KalmoMutex;

// A new mutex, or null when memory ran out.
KALMO_API KalmoMutex* createMutex(void);
// 0. A mutex still held by the calling thread is released first; null is ignored.
KALMO_API int deleteMutex(KalmoMutex* mutex);
// 0 when locked (waits without time limit); -1 for a null mutex.
KALMO_API int lockMutex(KalmoMutex* mutex);
// Non-zero when released; 0 when the caller does not hold it, or for null.
KALMO_API int unlockMutex(KalmoMutex* mutex);

// ---- Sync signals --------------------------------------------------------------------

struct KalmoSyncSignal;

// manualReset != 0: stays set until cleared; otherwise one successful wait clears it.
// Null when memory ran out.
KALMO_API KalmoSyncSignal* createSyncSignal(int manualReset, int initiallySet);
// 0; null is ignored.
KALMO_API int deleteSyncSignal(KalmoSyncSignal* signal);
// Non-zero on success; 0 for null.
KALMO_API int setSyncSignal(KalmoSyncSignal* signal);
KALMO_API int clearSyncSignal(KalmoSyncSignal* signal);
// 0 when the signal is or becomes set within the time (also for a null signal: a failed wait
// cannot be told from a set signal); -3 when the time ran out. A blocking point.
KALMO_API int receiveSyncSignal(std::int32_t time, KalmoSyncSignal* signal);

// ---- Framework threads ---------------------------------------------------------------

using KalmoThreadFunction = int (*)(KalmoWord argument);

enum KalmoThreadState : int {
    threadCreated = 0,
    threadRunning = 1,
    threadEnded = 2, // ended or stopped
    threadSuspended = 3,
};

// The platform thread behind a started record; Kalmo's own.
struct KalmoPlatformThread;

// Owned by the caller from createThread to deleteThread. The state is written by the ending
// thread itself; read state and result after a wait for the thread, not while it runs.
struct KalmoThread {
    KalmoThreadFunction function;
    KalmoWord argument;
    int state;  // KalmoThreadState
    int result; // the function's return value or exitThread's; 0 while running
    // exitThread unwinds to the thread entry instead of jumping to a saved context, so
    // nothing is kept here; the slot holds the record's layout.
    void* resumePoint;
    KalmoPlatformThread* handle; // set by startThread, null once stopped
};

// 0; -1 when the thread table cannot be made. Called once before anything else; a second
// call changes nothing.
KALMO_API int initConcurrency(void);

// A record in state 0, or null when memory ran out.
KALMO_API KalmoThread* createThread(KalmoThreadFunction function, KalmoWord argument);
// State 0 or 2: a new platform thread runs function(argument); -1 when the platform refuses
// (state unchanged). State 3: resumed. State 1: nothing is created. 0 on success.
KALMO_API int startThread(KalmoThread* thread);
// Requests the stop of a running or suspended thread (see above) and sets state 2; the result
// stays as it was. 0; -2 for a null record or a running one without a platform thread.
KALMO_API int stopThread(KalmoThread* thread);
// State 1: suspended at its next blocking point, state 3. Other states: nothing. 0; -2 for a
// null record or a running one without a platform thread.
KALMO_API int suspendThread(KalmoThread* thread);
// Stops the thread unless it is in state 2, then releases the record. 0.
KALMO_API int deleteThread(KalmoThread* thread);
// Waits until one of the count started threads has ended, holding the thread-state lock
// throughout. The result of the ended thread of lowest index; -3 time ran out; -2 the wait
// failed (no threads, or one never started or stopped); -1 memory. A blocking point.
KALMO_API int waitThreadTermination(std::int32_t time, int count, KalmoThread** threads);
// Sleeps for the time (0 yields the processor, -1 sleeps until stopped). 0. A blocking point.
KALMO_API int sleepThread(std::int32_t time);
// On a framework thread: ends it with the result, its function not continuing. Otherwise, or
// when the thread is already being unwound, -2.
KALMO_API int exitThread(int result);
// Runs a(argumentA) and b(argumentB) on two threads; the result of the first to end, the
// other stopped. -1 when a record cannot be made, or the failing start's code.
KALMO_API int orPar(KalmoThreadFunction a, KalmoThreadFunction b, KalmoWord argumentA,
                    KalmoWord argumentB);
