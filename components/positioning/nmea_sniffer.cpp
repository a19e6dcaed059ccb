// Looking for one good sentence in bytes read at a rate that may be wrong.
#include "nmea_sniffer.h"

#include "nmea_fields.h"

namespace nimbra {

namespace {

// Longer than any sentence a receiver sends; garbage that never ends is given up.
constexpr int longestBody = 120;

} // namespace

bool NmeaSniffer::feed(const unsigned char* bytes, int count) {
    for (int i = 0; i < count && !seen_; ++i) {
        const unsigned char c = bytes[i];
        if (c == '$') {
            part_ = Part::body;
            sum_ = 0;
            length_ = 0;
            continue;
        }
        switch (part_) {
        case Part::outside: break;
        case Part::body:
            if (c == '*') part_ = Part::high;
            else if (c < 0x20 || c > 0x7E || ++length_ > longestBody) part_ = Part::outside;
            else sum_ ^= c;
            break;
        case Part::high:
            value_ = hexDigitValue(c);
            part_ = value_ < 0 ? Part::outside : Part::low;
            break;
        case Part::low: {
            const int low = hexDigitValue(c);
            part_ = low >= 0 && value_ * 16 + low == sum_ ? Part::end : Part::outside;
            break;
        }
        case Part::end:
            seen_ = c == '\r' || c == '\n';
            part_ = Part::outside;
            break;
        }
    }
    return seen_;
}

} // namespace nimbra
