// The gpsd client line and the filter that leaves gpsd's JSON out of the NMEA it relays.
#include "gpsd_line.h"

#include "network_socket.h"

namespace nimbra {

namespace {

const char watchNmea[] = "?WATCH={\"enable\":true,\"nmea\":true}\n";

} // namespace

int GpsdLineFilter::filter(unsigned char* data, int count) {
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        const unsigned char byte = data[i];
        if (lineStart_) dropping_ = byte == '{';
        lineStart_ = byte == '\n';
        if (!dropping_) data[kept++] = byte;
    }
    return kept;
}

bool GpsdLine::open() {
    close();
    socket_ = connectStream(host_, port_);
    if (socket_ < 0) return false;
    if (!writeSocket(socket_, watchNmea)) {
        close();
        return false;
    }
    filter_.reset();
    return true;
}

int GpsdLine::read(unsigned char* buffer, int capacity) {
    const int count = readSocket(socket_, buffer, capacity);
    if (count <= 0) return count;
    return filter_.filter(buffer, count);
}

void GpsdLine::close() {
    closeSocket(socket_);
    socket_ = -1;
}

} // namespace nimbra
