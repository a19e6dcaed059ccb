// NMEA over UDP as a receiver line: a socket listening on a port (10110 usually), each
// datagram one or more sentences.
#pragma once

#include <string>
#include <vector>

#include "receiver_line.h"

namespace nimbra {

class UdpLine final : public ReceiverLine {
public:
    UdpLine(std::string address, int port) : address_(std::move(address)), port_(port) {}
    ~UdpLine() override { close(); }
    bool open() override;
    int read(unsigned char* buffer, int capacity) override;
    void close() override;

private:
    std::string address_;
    int port_;
    int socket_ = -1;
    // A datagram is taken whole and handed out in reads of the caller's size.
    std::vector<unsigned char> datagram_;
    size_t handedOut_ = 0;
};

} // namespace nimbra
