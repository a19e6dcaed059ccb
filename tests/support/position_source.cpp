// The stand-in's position source.
#include "position_source.h"

#include <cstring>

namespace orvik_standin {

namespace {

// The one handle that open gives out; close answers -5 to a different one.
constexpr KalmoWord channelHandle = 77;

} // namespace

PositionSource::PositionSource(InteractionInstance* passing) : passing_(passing) {
    table_.openHandler = [](Performer* p, const char* specification, KalmoWord* handle) {
        auto* self = reinterpret_cast<PositionSource*>(p->context);
        // Counted before the name is checked, so opens() includes the refused ones.
        ++self->opens_;
        if (specification == nullptr || std::strcmp(specification, "positioning:/position") != 0)
            return -5;
        *handle = channelHandle;
        return 0;
    };
    table_.closeHandler = [](Performer* p, KalmoWord handle) {
        auto* self = reinterpret_cast<PositionSource*>(p->context);
        // Counted whatever the handle. Only the right handle gets closeAnswer, which is read at
        // the time of the call, so a test can change it between closes.
        ++self->closes_;
        return handle == channelHandle ? self->closeAnswer : -5;
    };
    table_.controlHandler = [](Performer*, KalmoWord, const char*) { return 0; };
    table_.getControlHandler = [](Performer*, KalmoWord, char** text) {
        *text = nullptr;
        return 0;
    };
    table_.getStatusHandler = [](Performer*, KalmoWord, KalmoWord*) { return 0; };
    table_.broadcastHandler = [](Performer*) { return 0; };
    // The context word is this object's address, which the handlers above cast back. Only the
    // source table is given, because this performer neither receives nor controls.
    performer_ = generateDataTransportByPassingPerformer(passing, "StandInPositionSource",
                                                         reinterpret_cast<KalmoWord>(this), &table_,
                                                         nullptr, nullptr);
    if (performer_ != nullptr) registerPerformer(passing, 1, performer_);
}

PositionSource::~PositionSource() {
    // Nothing to undo when no performer was made; otherwise it is unregistered while it still
    // exists, then deleted.
    if (performer_ == nullptr) return;
    unregisterPerformer(passing_, 1, performer_);
    deleteDataTransportByPassingPerformer(passing_, performer_);
}

int PositionSource::pipe(const void* data, int length) {
    return table_.pipe(performer_, 0, data, length);
}

} // namespace orvik_standin
