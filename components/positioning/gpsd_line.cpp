// The gpsd client line and the filter that leaves gpsd's JSON out of the NMEA it relays.
#include "gpsd_line.h"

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
    if (!TcpLine::open()) return false;
    if (!writeSocket(socket_, watchNmea)) {
        close();
        return false;
    }
    filter_.reset();
    return true;
}

int GpsdLine::read(unsigned char* buffer, int capacity) {
    const int count = TcpLine::read(buffer, capacity);
    if (count <= 0) return count;
    return filter_.filter(buffer, count);
}

} // namespace nimbra
