// Where a receiver's sentences come from besides the serial port: the text of the settings'
// source item (gpsd://host:port, tcp://host:port, udp://[address]:port) and its parts.
#pragma once

#include <string>

namespace nimbra {

enum class SourceKind { serial, gpsd, tcp, udp };

struct SourceAddress {
    SourceKind kind = SourceKind::serial;
    std::string host; // empty for a UDP source listening on every address
    int port = 0;
};

constexpr int gpsdDefaultPort = 2947;
constexpr int nmeaNetworkDefaultPort = 10110;

// Reads a source text. "serial" (the port of the settings) and the three URL forms; gpsd
// defaults to localhost:2947, TCP and UDP to port 10110. Null when the text is good, else
// what is wrong with it (a static text); address is then unchanged.
const char* parseSourceAddress(const char* text, SourceAddress* address);

} // namespace nimbra
