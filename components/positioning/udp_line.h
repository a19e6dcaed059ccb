// NMEA over UDP as a receiver line: a socket listening on a port (10110 usually), each
// datagram one or more sentences.
#pragma once

#include <vector>

#include "socket_line.h"

namespace nimbra {

class UdpLine final : public SocketLine {
public:
    UdpLine(std::string address, int port) : SocketLine(std::move(address), port) {}
    bool open() override;
    int read(unsigned char* buffer, int capacity) override;
    void close() override;

private:
    // A datagram is taken whole and handed out in reads of the caller's size.
    std::vector<unsigned char> datagram_;
    size_t handedOut_ = 0;
};

} // namespace nimbra
