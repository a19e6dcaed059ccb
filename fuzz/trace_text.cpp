// Log messages carry whatever a component saw (receiver bytes, file names, queries): any
// bytes must come out as XML character data that keeps the trace well-formed, and the
// debugger pieces must stay a bounded prefix of their text.
#include <cstdint>
#include <cstring>
#include <string>

#include "trace_text.h"
#include "sanitizer_options.h"

namespace {

// Decodes one well-formed UTF-8 sequence; 0 when there is none at the position.
std::size_t sequence(const std::string& s, std::size_t at, std::uint32_t* c) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(at);
    std::size_t n = lead < 0x80         ? 1
                    : (lead >> 5) == 6  ? 2
                    : (lead >> 4) == 14 ? 3
                    : (lead >> 3) == 30 ? 4
                                        : 0;
    if (n == 0 || at + n > s.size()) return 0;
    std::uint32_t value = n == 1 ? lead : lead & (0x7F >> n);
    for (std::size_t i = 1; i < n; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        value = (value << 6) | (byte(at + i) & 0x3F);
    }
    static const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < least[n] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    *c = value;
    return n;
}

bool xmlCharacter(std::uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c != 0xFFFE && c != 0xFFFF);
}

// Whether the escaped text is well-formed character data; it also yields the text it stands for.
bool wellFormed(const std::string& escaped, std::string* unescaped) {
    for (std::size_t at = 0; at < escaped.size();) {
        std::uint32_t c = 0;
        const std::size_t n = sequence(escaped, at, &c);
        if (n == 0 || !xmlCharacter(c) || c == '<' || c == '>') return false;
        if (c == '&') {
            static const char* const references[] = {"&lt;", "&gt;", "&amp;"};
            static const char meaning[] = {'<', '>', '&'};
            bool known = false;
            for (int r = 0; r < 3 && !known; ++r) {
                if (escaped.compare(at, std::strlen(references[r]), references[r]) == 0) {
                    *unescaped += meaning[r];
                    at += std::strlen(references[r]);
                    known = true;
                }
            }
            if (!known) return false;
            continue;
        }
        unescaped->append(escaped, at, n);
        at += n;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data),
                           strnlen(reinterpret_cast<const char*>(data), size));

    std::string escaped;
    kalmo_logging::appendXmlText(escaped, text.c_str());
    std::string unescaped;
    if (!wellFormed(escaped, &unescaped)) __builtin_trap();
    // A text that was clean already reads back unchanged.
    bool clean = true;
    for (std::size_t at = 0; at < text.size() && clean;) {
        std::uint32_t c = 0;
        const std::size_t n = sequence(text, at, &c);
        clean = n != 0 && xmlCharacter(c);
        at += n ? n : 1;
    }
    if (clean && unescaped != text) __builtin_trap();

    const std::string item =
        kalmo_logging::traceItem(text.c_str(), "2026/1/1 0:0:0.0", 1, text.c_str());
    if (item.compare(0, 13, "<item>\n<from>") != 0 || item.size() < 19 ||
        item.compare(item.size() - 19, 19, "</message>\n</item>\n") != 0)
        __builtin_trap();

    const std::string piece = kalmo_logging::debuggerPiece(text.c_str());
    if (text.compare(0, piece.size(), piece) != 0) __builtin_trap();
    if (piece.size() > 255 * 4) __builtin_trap();
    return 0;
}
