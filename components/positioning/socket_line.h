// What every network receiver line shares: the endpoint it was given and the socket it owns,
// closed with the line.
#pragma once

#include <string>
#include <utility>

#include "network_socket.h"
#include "receiver_line.h"

namespace nimbra {

class SocketLine : public ReceiverLine {
public:
    ~SocketLine() override { closeSocket(socket_); }
    void close() override {
        closeSocket(socket_);
        socket_ = -1;
    }

protected:
    // host is the one to connect to, or for a listening line the address to bind.
    SocketLine(std::string host, int port) : host_(std::move(host)), port_(port) {}

    const std::string host_;
    const int port_;
    int socket_ = -1;
};

} // namespace nimbra
