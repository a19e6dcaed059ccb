// The Database's place in the stand-in's passing instance, for tests that run Nimbra without
// the Database.
#pragma once

#include <functional>

#include "kalmo.h"

namespace orvik_standin {

// A sink that opens "positioning:/position" and hands what is piped to it to a function, on
// the piping thread. Registered under the sink role while it lives.
class PositionSink {
public:
    using Pipe = std::function<void(const void* data, int length)>;

    PositionSink(InteractionInstance* passing, const char* name, Pipe pipe);
    ~PositionSink();
    PositionSink(const PositionSink&) = delete;
    PositionSink& operator=(const PositionSink&) = delete;

    bool ok() const { return registered_; }
    int open(KalmoWord* handle);
    int close(KalmoWord handle);

private:
    InteractionInstance* passing_;
    Pipe pipe_;
    DataTransportByPassingSinkTable table_{};
    Performer* performer_ = nullptr;
    bool registered_ = false;
};

} // namespace orvik_standin
