// The byte ring: storing runs with a wait for room, peeking at runs with a wait for data,
// taking what was read, and wake.
#include "byte_ring.h"

#include <algorithm>
#include <cstring>

#include "brief_look.h"

namespace nimbra {

namespace {

// A stop is still seen within this, even if no wake reaches the waiter.
constexpr std::int32_t waitSlice = 100000000;

} // namespace

int ByteRing::store(const unsigned char* bytes, int length, KalmoSyncSignal* giveUp) {
    if (length <= 0) return 0;
    for (;;) {
        const int write = write_.load(std::memory_order_relaxed);
        const int read = read_.load(std::memory_order_acquire);
        const int room = (read - write - 1 + slotCount) % slotCount;
        if (room > 0) {
            const int count = std::min(length, room);
            // The free slots run to the end of the array first, then on from its start.
            const int first = std::min(count, slotCount - write);
            std::memcpy(slots_ + write, bytes, static_cast<std::size_t>(first));
            std::memcpy(slots_, bytes + first, static_cast<std::size_t>(count - first));
            // Sequentially consistent with the peek's announcement that it sleeps: either it
            // sees these bytes or this sees it sleeping.
            write_.store((write + count) % slotCount);
            if (peekSleeping_.load()) data_.set();
            return count;
        }
        const bool consumerActive = consumerActive_.load();
        const auto taken = [&] { return read_.load(std::memory_order_relaxed) != read; };
        if (consumerActive && changesSoon(taken)) continue;
        ++storesWaiting_;
        if (!taken()) {
            if (!consumerActive && giveUp && receiveSyncSignal(0, giveUp) == 0) {
                --storesWaiting_;
                return 0;
            }
            room_.wait(waitSlice);
        }
        --storesWaiting_;
    }
}

int ByteRing::peek(const std::atomic<bool>& stop, const unsigned char** run) {
    for (;;) {
        if (stop.load()) return -1;
        const int read = read_.load(std::memory_order_relaxed);
        const int write = write_.load(std::memory_order_acquire);
        if (write != read) {
            // The slots of the run are not written again until skip has given them back.
            *run = slots_ + read;
            return (write > read ? write : slotCount) - read;
        }
        // The end is announced after the last store, so an empty ring then stays empty.
        if (finished_.load(std::memory_order_acquire)) {
            if (write_.load(std::memory_order_acquire) != read) continue;
            return -1;
        }
        const auto changed = [&] {
            return write_.load(std::memory_order_relaxed) != write ||
                   finished_.load(std::memory_order_relaxed) ||
                   stop.load(std::memory_order_relaxed);
        };
        if (changesSoon(changed)) continue;
        peekSleeping_.store(true);
        if (!changed()) data_.wait(waitSlice);
        peekSleeping_.store(false);
    }
}

void ByteRing::skip(int count) {
    const int read = read_.load(std::memory_order_relaxed);
    const int waitingBytes =
        (write_.load(std::memory_order_acquire) - read + slotCount) % slotCount;
    count = std::clamp(count, 0, waitingBytes);
    if (count == 0) return;
    // Sequentially consistent with a store's announcement that it waits, as in store.
    read_.store((read + count) % slotCount);
    if (storesWaiting_.load() > 0) room_.set();
}

void ByteRing::finishInput() {
    finished_.store(true);
    data_.set();
}

void ByteRing::wake() { data_.set(); }

void ByteRing::setConsumerActive(bool active) { consumerActive_.store(active); }

int ByteRing::waiting() const { return (write_.load() - read_.load() + slotCount) % slotCount; }

} // namespace nimbra
