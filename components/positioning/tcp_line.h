// NMEA over TCP as a receiver line: a client of host:port whose bytes are the sentences, as a
// multiplexer or a phone app sends them; a lost connection is made again.
#pragma once

#include "socket_line.h"

namespace nimbra {

class TcpLine : public SocketLine {
public:
    TcpLine(std::string host, int port) : SocketLine(std::move(host), port) {}
    bool open() override;
    int read(unsigned char* buffer, int capacity) override;
};

} // namespace nimbra
