// The working part of the GPS layer: the record ring between the parser and the consumers,
// and the forwarder thread that hands each record on.
#pragma once

#include "layer_thread.h"
#include "positioning/receiver_record.h"
#include "record_ring.h"

namespace nimbra {

class GpsStage {
public:
    // Called on the forwarder thread with each record, oldest first.
    using Forward = void (*)(void* context, const ReceiverRecord& record);

    bool create(Forward forward, void* context);
    // The parser's side: stores the data 56 bytes at a time, waiting for room; the
    // forwarder is woken once for them all.
    void storeRecords(const void* data, int length);
    int start();
    void stop();
    void finishInput();
    void awaitEnd();
    bool running() const { return thread_.running(); }
    RecordRing& ring() { return ring_; }

private:
    static int forwarderThread(KalmoWord argument);

    RecordRing ring_;
    LayerThread thread_;
    Forward forward_ = nullptr;
    void* context_ = nullptr;
};

} // namespace nimbra
