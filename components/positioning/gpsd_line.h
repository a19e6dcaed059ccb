// gpsd as a receiver line: a client of gpsd's socket that asks for the receiver's own NMEA
// sentences and passes them on, leaving out gpsd's JSON reports; when gpsd goes away the
// connection is made again.
#pragma once

#include "tcp_line.h"

namespace nimbra {

// Drops the lines that begin with "{" (gpsd's reports) from a byte stream, keeping every
// other byte as it came; a line ends after LF.
class GpsdLineFilter {
public:
    // Filters count bytes of data in place; the number kept.
    int filter(unsigned char* data, int count);
    // The next byte begins a line.
    void reset() { lineStart_ = true, dropping_ = false; }

private:
    bool lineStart_ = true;
    bool dropping_ = false;
};

// A TCP line that asks for NMEA once connected and filters what it reads.
class GpsdLine final : public TcpLine {
public:
    using TcpLine::TcpLine;
    bool open() override;
    int read(unsigned char* buffer, int capacity) override;

private:
    GpsdLineFilter filter_;
};

} // namespace nimbra
