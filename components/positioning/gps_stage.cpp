// The GPS layer's record ring and the forwarder thread that hands each record on.
#include "gps_stage.h"

namespace nimbra {

namespace {

constexpr std::int32_t dataWait = 500000000;

} // namespace

// Has to come before start, because the forwarder thread calls forward_ without checking it for
// null.
bool GpsStage::create(Forward forward, void* context) {
    forward_ = forward;
    context_ = context;
    return thread_.create();
}

void GpsStage::storeRecords(const void* data, int length) {
    // The division keeps whole records only: 130 bytes store two and leave the last 18 out, while
    // null data or fewer than 56 bytes store nothing.
    if (data && length >= receiverRecordSize) ring_.store(data, length / receiverRecordSize);
}

int GpsStage::start() { return thread_.start(forwarderThread, reinterpret_cast<KalmoWord>(this)); }

void GpsStage::stop() {
    thread_.stop([](void* ring) { static_cast<RecordRing*>(ring)->wake(); }, &ring_);
}

void GpsStage::finishInput() { ring_.finishInput(); }

void GpsStage::awaitEnd() { thread_.join(); }

int GpsStage::forwarderThread(KalmoWord argument) {
    auto* stage = reinterpret_cast<GpsStage*>(argument);
    const std::atomic<bool>& stop = stage->thread_.stopRequested();
    ReceiverRecord record;
    for (;;) {
        if (stop.load()) return 0;
        // A result of 0 brings no record and just leads back to the stop check, whereas a negative
        // one ends the thread.
        const int taken = stage->ring_.take(dataWait, &record);
        if (taken < 0) return 0;
        if (taken > 0) stage->forward_(stage->context_, record);
    }
}

} // namespace nimbra
