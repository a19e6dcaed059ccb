// The byte ring: storing with a wait for room, peeking with a wait for data, skip and wake.
#include "byte_ring.h"

namespace nimbra {

namespace {

// A stop is still seen within this, even if no wake reaches the waiter.
constexpr std::int32_t waitSlice = 100000000;

} // namespace

ByteRing::~ByteRing() {
    deleteSyncSignal(room_);
    deleteSyncSignal(data_);
    deleteMutex(mutex_);
}

bool ByteRing::create() {
    mutex_ = createMutex();
    data_ = createSyncSignal(0, 0);
    room_ = createSyncSignal(0, 0);
    return mutex_ && data_ && room_;
}

bool ByteRing::store(unsigned char byte, KalmoSyncSignal* giveUp) {
    bool waited = false;
    for (;;) {
        lockMutex(mutex_);
        if (waited) --storesWaiting_;
        const int next = (write_ + 1) % slotCount;
        if (next != read_) {
            const bool wasEmpty = write_ == read_;
            slots_[write_] = byte;
            write_ = next;
            if (wasEmpty) setSyncSignal(data_);
            unlockMutex(mutex_);
            return true;
        }
        const bool consumerActive = consumerActive_;
        ++storesWaiting_;
        waited = true;
        unlockMutex(mutex_);
        if (!consumerActive && giveUp && receiveSyncSignal(0, giveUp) == 0) {
            lockMutex(mutex_);
            --storesWaiting_;
            unlockMutex(mutex_);
            return false;
        }
        receiveSyncSignal(waitSlice, room_);
    }
}

int ByteRing::peek(KalmoSyncSignal* stop) {
    for (;;) {
        if (receiveSyncSignal(0, stop) == 0) return -1;
        lockMutex(mutex_);
        if (write_ != read_) {
            const int byte = slots_[read_];
            unlockMutex(mutex_);
            return byte;
        }
        const bool finished = finished_;
        unlockMutex(mutex_);
        if (finished) return -1;
        receiveSyncSignal(waitSlice, data_);
    }
}

void ByteRing::skip() {
    lockMutex(mutex_);
    if (write_ != read_) {
        const bool wasFull = (write_ + 1) % slotCount == read_;
        read_ = (read_ + 1) % slotCount;
        if (wasFull) setSyncSignal(room_);
    }
    unlockMutex(mutex_);
}

void ByteRing::finishInput() {
    lockMutex(mutex_);
    finished_ = true;
    setSyncSignal(data_);
    unlockMutex(mutex_);
}

void ByteRing::wake() { setSyncSignal(data_); }

void ByteRing::setConsumerActive(bool active) {
    lockMutex(mutex_);
    consumerActive_ = active;
    unlockMutex(mutex_);
}

int ByteRing::storesWaiting() {
    lockMutex(mutex_);
    const int count = storesWaiting_;
    unlockMutex(mutex_);
    return count;
}

int ByteRing::waiting() {
    lockMutex(mutex_);
    const int count = (write_ - read_ + slotCount) % slotCount;
    unlockMutex(mutex_);
    return count;
}

} // namespace nimbra
