// NMEA over TCP as a receiver line: a client of host:port whose bytes are the sentences, as a
// multiplexer or a phone app sends them; a lost connection is made again.
#pragma once

#include <string>

#include "receiver_line.h"

namespace nimbra {

class TcpLine final : public ReceiverLine {
public:
    TcpLine(std::string host, int port) : host_(std::move(host)), port_(port) {}
    ~TcpLine() override { close(); }
    bool open() override;
    int read(unsigned char* buffer, int capacity) override;
    void close() override;

private:
    std::string host_;
    int port_;
    int socket_ = -1;
};

} // namespace nimbra
