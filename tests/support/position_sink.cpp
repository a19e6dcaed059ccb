// The stand-in's position sink.
#include "position_sink.h"

#include <utility>

namespace orvik_standin {

PositionSink::PositionSink(InteractionInstance* passing, const char* name, Pipe pipe)
    : passing_(passing), pipe_(std::move(pipe)) {
    // The lambda captures nothing, so that it fits a plain function pointer. It finds the sink
    // through the performer's context, which is the this handed over below; the sink must
    // therefore stay at its address.
    table_.pipeHandler = [](Performer* performer, KalmoWord, const void* data, int length) {
        reinterpret_cast<PositionSink*>(performer->context)->pipe_(data, length);
        return 0;
    };
    table_.broadcastHandler = [](Performer*) { return 0; };
    performer_ = generateDataTransportByPassingPerformer(
        passing, name, reinterpret_cast<KalmoWord>(this), nullptr, &table_, nullptr);
    registered_ = performer_ && registerPerformer(passing, 0, performer_) == 0;
}

PositionSink::~PositionSink() {
    // Without a performer nothing was registered. Otherwise the performer leaves its role before
    // it is deleted, so the instance never lists a deleted one.
    if (!performer_) return;
    unregisterPerformer(passing_, 0, performer_);
    deleteDataTransportByPassingPerformer(passing_, performer_);
}

int PositionSink::open(KalmoWord* handle) {
    return table_.open(performer_, "positioning:/position", handle);
}

int PositionSink::close(KalmoWord handle) { return table_.close(performer_, handle, 0); }

} // namespace orvik_standin
