// What the bottom layer reads a receiver's bytes from: a serial port, or a network source.
// The reader thread opens it, reads it, and on failure closes it and opens it again later.
#pragma once

#include <string>

namespace nimbra {

class ReceiverLine {
public:
    virtual ~ReceiverLine() = default;
    // True once the line is open; false leaves it closed, to be tried again a second later.
    virtual bool open() = 0;
    // Up to capacity bytes into buffer, waiting at most about 250 ms for the first: the
    // count, 0 when none came, -1 when the line is gone and must be closed and opened again.
    virtual int read(unsigned char* buffer, int capacity) = 0;
    // Closing a closed line does nothing.
    virtual void close() = 0;
    // Why the last open failed, for the user's log; empty when it is not known.
    virtual std::string openProblem() const { return {}; }
};

} // namespace nimbra
