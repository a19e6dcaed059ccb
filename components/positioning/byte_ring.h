// The sentence layer's byte ring: 82 slots, at most 81 bytes waiting. The serial reader
// stores, the parser peeks and takes; each waits on a signal the other sets (room, data)
// instead of sleeping or spinning, so a full ring stalls the reader and loses nothing.
#pragma once

#include "kalmo/concurrency.h"

namespace nimbra {

class ByteRing {
public:
    static constexpr int slotCount = 82;

    ByteRing() = default;
    ByteRing(const ByteRing&) = delete;
    ByteRing& operator=(const ByteRing&) = delete;
    ~ByteRing();

    // false when a lock or signal could not be made.
    bool create();
    // Waits for room, then stores the byte: true. False, the byte not stored, when giveUp
    // (may be null) is or becomes set while it waits and no parser takes bytes: a reader
    // being stopped must not wait for a parser that may never run.
    bool store(unsigned char byte, KalmoSyncSignal* giveUp);
    // Whether a parser takes bytes from the ring.
    void setConsumerActive(bool active);
    // The byte at the read index without taking it, waiting for one; -1 once stop is set,
    // or once the ring is empty after finishInput.
    int peek(KalmoSyncSignal* stop);
    // Takes the byte the last peek gave.
    void skip();
    // No byte will follow those stored: a peek on the empty ring then gives -1.
    void finishInput();
    // Wakes a peek at once (used when its stop signal was set).
    void wake();
    int waiting();
    // Stores waiting for room now.
    int storesWaiting();

private:
    KalmoMutex* mutex_ = nullptr;
    KalmoSyncSignal* data_ = nullptr; // set when a byte goes into the empty ring
    KalmoSyncSignal* room_ = nullptr; // set when a byte leaves the full ring
    unsigned char slots_[slotCount] = {};
    int write_ = 0;
    int read_ = 0;
    bool finished_ = false;
    bool consumerActive_ = false;
    int storesWaiting_ = 0;
};

} // namespace nimbra
