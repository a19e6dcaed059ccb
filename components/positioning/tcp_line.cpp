// The TCP client line.
#include "tcp_line.h"

namespace nimbra {

bool TcpLine::open() {
    close();
    socket_ = connectStream(host_, port_);
    return socket_ >= 0;
}

int TcpLine::read(unsigned char* buffer, int capacity) {
    return readSocket(socket_, buffer, capacity);
}

} // namespace nimbra
