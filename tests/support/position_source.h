// The positioning device's place in the stand-in's passing instance, for tests and benchmarks
// that run the Database without Nimbra.
#pragma once

#include "kalmo.h"

namespace orvik_standin {

// A source whose open of "positioning:/position" and close succeed, and that pipes receiver
// records to whoever opened it. Registered under the source role while it lives.
class PositionSource {
public:
    explicit PositionSource(InteractionInstance* passing);
    ~PositionSource();
    PositionSource(const PositionSource&) = delete;
    PositionSource& operator=(const PositionSource&) = delete;

    bool ok() const { return performer_ != nullptr; }
    int pipe(const void* data, int length);
    int opens() const { return opens_; }
    int closes() const { return closes_; }
    // What the next closes answer.
    int closeAnswer = 0;

private:
    InteractionInstance* passing_;
    DataTransportByPassingSourceTable table_{};
    Performer* performer_ = nullptr;
    int opens_ = 0;
    int closes_ = 0;
};

} // namespace orvik_standin
