// NMEA 0183 sentences for the tests and the benchmarks: a body gets its "$", checksum and
// line end; a GGA fix made up from its time.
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

// A GGA sentence from the talker ("GP", "GN"): a fix at one place, at that second of the day.
inline std::string ggaSentence(const char* talker, int secondOfDay) {
    char time[16];
    std::snprintf(time, sizeof time, "%02d%02d%02d", secondOfDay / 3600, secondOfDay / 60 % 60,
                  secondOfDay % 60);
    return nmeaSentence(std::string(talker) + "GGA," + time +
                        ",4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
}

} // namespace orvik_test
