// gpsd as a receiver line: a client of gpsd's socket that asks for the receiver's own NMEA
// sentences and passes them on, leaving out gpsd's JSON reports; when gpsd goes away the
// connection is made again.
#pragma once

#include <string>

#include "receiver_line.h"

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

class GpsdLine final : public ReceiverLine {
public:
    GpsdLine(std::string host, int port) : host_(std::move(host)), port_(port) {}
    ~GpsdLine() override { close(); }
    bool open() override;
    int read(unsigned char* buffer, int capacity) override;
    void close() override;

private:
    std::string host_;
    int port_;
    int socket_ = -1;
    GpsdLineFilter filter_;
};

} // namespace nimbra
