// The thread-state lock, the thread table and the waitable that every ending thread notifies.
#include "thread_table.h"

#include <unistd.h>

#include "kalmo/containers.h"

namespace kalmo::concurrency {
namespace {

std::mutex tableLock;
HashTable* table = nullptr; // guarded by tableLock

// Identifiers of live threads are unique; one is reused only after its thread has left the
// table, because a thread removes itself before it ends.
KalmoWord callerIdentifier() { return static_cast<KalmoWord>(gettid()); }

} // namespace

// Never destroyed: detached threads may still end after the process has begun to exit.
std::recursive_mutex& threadStateLock() {
    static auto* lock = new std::recursive_mutex;
    return *lock;
}

Waitable& threadEnds() {
    static auto* ends = new Waitable;
    return *ends;
}

bool ensureThreadTable() {
    std::lock_guard<std::mutex> held(tableLock);
    if (table == nullptr) {
        table = hashTableGenerate();
    }
    return table != nullptr;
}

bool registerCurrentThread(KalmoPlatformThread* thread) {
    std::lock_guard<std::mutex> held(tableLock);
    return table != nullptr &&
           hashTableIntInsert(table, callerIdentifier(), reinterpret_cast<KalmoWord>(thread)) == 1;
}

void unregisterCurrentThread() {
    std::lock_guard<std::mutex> held(tableLock);
    if (table != nullptr) {
        hashTableIntDelete(table, callerIdentifier());
    }
}

KalmoPlatformThread* currentFrameworkThread() {
    std::lock_guard<std::mutex> held(tableLock);
    if (table == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<KalmoPlatformThread*>(hashTableIntGet(table, callerIdentifier()));
}

} // namespace kalmo::concurrency
