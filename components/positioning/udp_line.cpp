// The UDP listening line.
#include "udp_line.h"

#include <algorithm>
#include <cstring>

namespace nimbra {

namespace {

// Hands out UDP datagrams in pieces of the caller's size: read() takes one whole into datagram_,
// copies from handedOut_ on, and receives the next only when that one is used up.
constexpr int largestDatagram = 65536;

} // namespace

bool UdpLine::open() {
    close();
    socket_ = bindDatagram(host_, port_);
    return socket_ >= 0;
}

int UdpLine::read(unsigned char* buffer, int capacity) {
    if (socket_ < 0) return -1;
    if (handedOut_ == datagram_.size()) {
        datagram_.resize(largestDatagram);
        const int count = readSocket(socket_, datagram_.data(), largestDatagram);
        datagram_.resize(count > 0 ? static_cast<size_t>(count) : 0);
        handedOut_ = 0;
        // datagram_ is empty and handedOut_ 0 by now, so the next read receives again instead of
        // handing out old bytes.
        if (count <= 0) return count;
    }
    const size_t count = std::min(datagram_.size() - handedOut_, static_cast<size_t>(capacity));
    std::memcpy(buffer, datagram_.data() + handedOut_, count);
    handedOut_ += count;
    return static_cast<int>(count);
}

void UdpLine::close() {
    SocketLine::close();
    datagram_.clear();
    handedOut_ = 0;
}

} // namespace nimbra
