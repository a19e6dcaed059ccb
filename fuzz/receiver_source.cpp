// Source texts come from the profile and gpsd's stream from a socket: a source text must
// parse or be refused with a reason, and the gpsd filter, fed in two pieces, must keep
// exactly the lines that do not begin with "{".
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gpsd_line.h"
#include "sanitizer_options.h"
#include "positioning/source_address.h"

namespace {

void checkSourceText(const std::string& text) {
    nimbra::SourceAddress address;
    address.port = -1;
    const char* problem = nimbra::parseSourceAddress(text.c_str(), &address);
    if (problem) {
        if (!*problem || address.port != -1) __builtin_trap();
        return;
    }
    if (address.kind == nimbra::SourceKind::serial) {
        if (text != "serial") __builtin_trap();
        return;
    }
    if (address.port < 1 || address.port > 65535) __builtin_trap();
    if (address.kind != nimbra::SourceKind::udp && address.host.empty()) __builtin_trap();
    if (address.host.find_first_of("/;[]") != std::string::npos) __builtin_trap();
}

// Every line of the stream that does not begin with "{", the last one perhaps unended.
std::string linesKept(const std::string& stream) {
    std::string kept;
    size_t at = 0;
    while (at < stream.size()) {
        size_t end = stream.find('\n', at);
        end = end == std::string::npos ? stream.size() : end + 1;
        if (stream[at] != '{') kept.append(stream, at, end - at);
        at = end;
    }
    return kept;
}

void checkGpsdFilter(const std::string& stream, size_t cut) {
    std::string first = stream.substr(0, cut);
    std::string second = stream.substr(cut);
    nimbra::GpsdLineFilter filter;
    std::string kept;
    const int firstKept = filter.filter(reinterpret_cast<unsigned char*>(first.data()),
                                        static_cast<int>(first.size()));
    kept.append(first, 0, static_cast<size_t>(firstKept));
    const int secondKept = filter.filter(reinterpret_cast<unsigned char*>(second.data()),
                                         static_cast<int>(second.size()));
    kept.append(second, 0, static_cast<size_t>(secondKept));
    if (kept != linesKept(stream)) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    checkSourceText(bytes.substr(0, bytes.find('\0')));
    checkGpsdFilter(bytes, size ? data[0] % (size + 1) : 0);
    return 0;
}
