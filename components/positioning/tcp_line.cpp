// The TCP client line.
#include "tcp_line.h"

#include "network_socket.h"

namespace nimbra {

bool TcpLine::open() {
    close();
    socket_ = connectStream(host_, port_);
    return socket_ >= 0;
}

int TcpLine::read(unsigned char* buffer, int capacity) {
    return readSocket(socket_, buffer, capacity);
}

void TcpLine::close() {
    closeSocket(socket_);
    socket_ = -1;
}

} // namespace nimbra
