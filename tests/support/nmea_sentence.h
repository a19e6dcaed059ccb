// NMEA 0183 sentences for the tests and the benchmarks: a body gets its "$", checksum and
// line end.
#pragma once

#include <cstdio>
#include <string>

namespace orvik_test {

// The two hex digits of the exclusive or of the body's bytes.
inline std::string nmeaChecksum(const std::string& body) {
    unsigned sum = 0;
    for (char c : body) sum ^= static_cast<unsigned char>(c);
    char text[3];
    std::snprintf(text, sizeof text, "%02X", sum);
    return text;
}

// "$" body "*" checksum CR LF.
inline std::string nmeaSentence(const std::string& body) {
    return "$" + body + "*" + nmeaChecksum(body) + "\r\n";
}

} // namespace orvik_test
