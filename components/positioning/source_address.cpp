// Reading the source texts: scheme, host (a name, IPv4 address or bracketed IPv6 address)
// and port.
#include "positioning/source_address.h"

#include <cstring>

namespace nimbra {

namespace {

// Turns a source text into a kind, host and port, or into a message saying why it cannot.
// parseSourceAddress first picks the scheme and that scheme's defaults, then takes the host
// character by character, and last lets parsePort overwrite the default port. The result is built
// in a local and copied to the caller's address only on success, so a refused text leaves that
// address as it was. A null return means success.
bool isHostCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_';
}

bool isIpv6Character(char c) {
    return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || (c >= '0' && c <= '9') || c == ':' ||
           c == '.';
}

// "1" to "65535", digits only.
bool parsePort(const char* text, int* port) {
    if (!*text) return false;
    long value = 0;
    for (const char* c = text; *c; ++c) {
        if (*c < '0' || *c > '9') return false;
        value = value * 10 + (*c - '0');
        // Checked after each digit, so value never exceeds 65535 before the next multiplication
        // and cannot overflow, however long the text is.
        if (value > 65535) return false;
    }
    if (value == 0) return false;
    *port = static_cast<int>(value);
    return true;
}

} // namespace

const char* parseSourceAddress(const char* text, SourceAddress* address) {
    if (!text || !address) return "no source given";
    if (!std::strcmp(text, "serial")) {
        *address = SourceAddress{};
        return nullptr;
    }
    SourceAddress result;
    const char* rest;
    if (!std::strncmp(text, "gpsd://", 7)) {
        result.kind = SourceKind::gpsd;
        result.host = "localhost";
        result.port = gpsdDefaultPort;
        rest = text + 7;
    } else if (!std::strncmp(text, "tcp://", 6)) {
        result.kind = SourceKind::tcp;
        result.port = nmeaNetworkDefaultPort;
        rest = text + 6;
    } else if (!std::strncmp(text, "udp://", 6)) {
        result.kind = SourceKind::udp;
        result.port = nmeaNetworkDefaultPort;
        rest = text + 6;
    } else {
        return "the source is not serial, gpsd://, tcp:// or udp://";
    }
    const char* portStart = nullptr;
    std::string host;
    if (*rest == '[') {
        const char* end = std::strchr(rest, ']');
        if (!end || end == rest + 1) return "an IPv6 address must be closed by ]";
        for (const char* c = rest + 1; c < end; ++c)
            if (!isIpv6Character(*c)) return "the IPv6 address has a character it cannot have";
        host.assign(rest + 1, end);
        // The brackets are dropped and only what follows them can be a port: "[::1]:2000" gives
        // the host "::1" and the port text "2000".
        if (end[1] == ':') portStart = end + 2;
        else if (end[1]) return "only :port may follow the address";
    } else {
        const char* c = rest;
        // The first colon ends the host, so an IPv6 address without brackets fails: "::1" leaves
        // an empty host and the port text ":1", which parsePort refuses.
        while (*c && *c != ':') {
            if (!isHostCharacter(*c)) return "the host name has a character it cannot have";
            ++c;
        }
        host.assign(rest, c);
        if (*c == ':') portStart = c + 1;
    }
    if (portStart && !parsePort(portStart, &result.port))
        return "the port must be a number from 1 to 65535";
    if (!host.empty()) result.host = host;
    else if (result.kind == SourceKind::tcp) return "a TCP source needs a host";
    *address = result;
    return nullptr;
}

} // namespace nimbra
