// The sentence layer's byte ring: 82 slots, at most 81 bytes waiting, one reader storing and
// one parser taking. The reader stores runs of bytes, the parser peeks at the run waiting and
// takes what it has read, each with one exchange of indices, no lock. A side that finds no
// room or no data looks a few microseconds for the other to act (in a bulk read the next run
// comes that soon), then sleeps on a wake the other sets only while it sleeps, so a full
// ring stalls the reader and loses nothing.
#pragma once

#include <atomic>

#include "kalmo/concurrency.h"
#include "ring_wake.h"

namespace nimbra {

class ByteRing {
public:
    static constexpr int slotCount = 82;

    ByteRing() = default;
    ByteRing(const ByteRing&) = delete;
    ByteRing& operator=(const ByteRing&) = delete;
    // Waits for room, then stores as many of the bytes as fit at once: their count, at least
    // one. 0, nothing stored, when length is not positive, or when giveUp (may be null) is or
    // becomes set while it waits and no parser takes bytes: a reader being stopped must not
    // wait for a parser that may never run.
    int store(const unsigned char* bytes, int length, KalmoSyncSignal* giveUp);
    // Whether a parser takes bytes from the ring.
    void setConsumerActive(bool active);
    // The bytes waiting at the read index, as far as they lie in one piece, without taking
    // them, waiting for one: *run points at them (valid until they are taken) and their count
    // is returned. -1 once stop is set, or once the ring is empty after finishInput.
    int peek(const std::atomic<bool>& stop, const unsigned char** run);
    // Takes the first count bytes of those the last peek gave.
    void skip(int count);
    // No byte will follow those stored: a peek on the empty ring then gives -1.
    void finishInput();
    // Wakes a peek at once (used when its stop was set).
    void wake();
    int waiting() const;
    // Stores waiting for room now.
    int storesWaiting() const { return storesWaiting_.load(); }

private:
    RingWake data_; // set when bytes arrive for a sleeping peek
    RingWake room_; // set when bytes leave for a sleeping store
    unsigned char slots_[slotCount] = {};
    // Written only by the storing side and the taking side respectively.
    std::atomic<int> write_{0};
    std::atomic<int> read_{0};
    std::atomic<bool> finished_{false};
    std::atomic<bool> consumerActive_{false};
    std::atomic<bool> peekSleeping_{false};
    std::atomic<int> storesWaiting_{0};
};

} // namespace nimbra
