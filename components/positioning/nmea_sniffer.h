// Tells from raw bytes whether a whole NMEA sentence with a checksum that holds has arrived:
// the sign that the line's rate and framing are right.
#pragma once

namespace nimbra {

class NmeaSniffer {
public:
    // True once a "$...*hh" sentence with a matching checksum and a line end has been fed.
    bool feed(const unsigned char* bytes, int count);
    void reset() { *this = NmeaSniffer(); }

private:
    enum class Part { outside, body, high, low, end };
    Part part_ = Part::outside;
    unsigned char sum_ = 0;
    int value_ = 0;
    int length_ = 0;
    bool seen_ = false;
};

} // namespace nimbra
