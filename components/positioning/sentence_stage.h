// The working part of the sentence layer: the byte ring and the parser thread, which cuts
// the ring's bytes into sentences and hands every delivered record on.
#pragma once

#include "byte_ring.h"
#include "layer_thread.h"
#include "positioning/receiver_record.h"
#include "receiver_status_keeper.h"

namespace nimbra {

class SentenceStage {
public:
    // Called on the parser thread with each delivered record.
    using Deliver = void (*)(void* context, const ReceiverRecord& record);

    bool create(Deliver deliver, void* context);
    // Told of every delivered sentence from the next start on; null for none.
    void setStatusKeeper(ReceiverStatusKeeper* keeper) { keeper_ = keeper; }
    // The serial reader's side: returns once every byte is in the ring, or when giveUp (may
    // be null) is set while it waits for room that no running parser will make.
    void storeBytes(const void* data, int length, KalmoSyncSignal* giveUp = nullptr);
    // Starts the parser with an all-zero working record; kalmoUnavailable when it runs
    // already.
    int start();
    // Ends the parser; the bytes in the ring stay there for the next start.
    void stop();
    // After the last storeBytes: the parser ends by itself once the ring is empty.
    void finishInput();
    void awaitEnd();
    bool running() const { return thread_.running(); }
    ByteRing& ring() { return ring_; }

private:
    static int parserThread(KalmoWord argument);

    ByteRing ring_;
    LayerThread thread_;
    Deliver deliver_ = nullptr;
    void* context_ = nullptr;
    ReceiverStatusKeeper* keeper_ = nullptr;
};

} // namespace nimbra
