// Trace items as well-formed XML, and debugger output pieces.
#include "trace_text.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace kalmo_logging {

namespace {

// Turns arbitrary C strings into trace text. Both output paths step through the input with
// decodeUtf8: appendXmlText escapes markup and puts this replacement, U+FFFD in UTF-8, where a
// byte or character cannot stand, while debuggerPiece copies bytes unchanged and limits the
// length. traceItem builds one record from the escaped parts.
constexpr char replacement[] = "\xEF\xBF\xBD";

// Characters XML 1.0 allows in a document.
bool xmlCharacter(std::uint32_t c) {
    if (c < 0x20) return c == 0x09 || c == 0x0A || c == 0x0D;
    // decodeUtf8 passes surrogates on: ED A0 80 decodes to 0xD800 with length 3, and this test
    // makes appendXmlText write one replacement for the three bytes.
    if (c >= 0xD800 && c <= 0xDFFF) return false;
    return c != 0xFFFE && c != 0xFFFF && c <= 0x10FFFF;
}

// Length of the well-formed UTF-8 sequence at text and its code point; 0 when it is none.
std::size_t decodeUtf8(const unsigned char* text, std::uint32_t* codePoint) {
    const unsigned char lead = text[0];
    std::size_t length;
    std::uint32_t c;
    std::uint32_t minimum;
    if (lead < 0x80) {
        *codePoint = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        // Leads C0 and C1 are left out because they could only encode values below 0x80, which
        // take one byte.
        length = 2, c = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, c = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, c = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        // The terminating zero fails this test, so a cut sequence never reads past it.
        if ((text[i] & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        c = (c << 6) | (text[i] & 0x3F);
    }
    // Refuses overlong forms, such as E0 80 80 with value 0 below 0x800, and values past the
    // Unicode range, such as F4 90 80 80 with 0x110000.
    if (c < minimum || c > 0x10FFFF) return 0;
    *codePoint = c;
    return length;
}

} // namespace

void appendXmlText(std::string& out, const char* text) {
    if (!text) return;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        std::uint32_t c = 0;
        std::size_t length = decodeUtf8(p, &c);
        if (length == 0) {
            out += replacement;
            // One byte is skipped, not the whole failed sequence, so decoding picks up again at
            // once: E2 82 41 gives two replacements and then "A".
            ++p;
            continue;
        }
        if (!xmlCharacter(c)) {
            out += replacement;
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else if (c == '&') {
            out += "&amp;";
        } else {
            out.append(reinterpret_cast<const char*>(p), length);
        }
        p += length;
    }
}

std::string traceItem(const char* from, const char* at, int priority, const char* message) {
    std::string item = "<item>\n<from>";
    appendXmlText(item, from);
    item += "</from>\n<at>";
    appendXmlText(item, at);
    item += "</at>\n<priority>";
    item += std::to_string(priority);
    item += "</priority>\n<message>";
    appendXmlText(item, message);
    item += "</message>\n</item>\n";
    return item;
}

std::string debuggerPiece(const char* text) {
    std::string piece;
    if (!text) return piece;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    // The limit counts characters, so a piece can hold up to 255 * 4 = 1020 bytes.
    for (int characters = 0; *p && characters < 255; ++characters) {
        std::uint32_t c = 0;
        std::size_t length = decodeUtf8(p, &c);
        // An undecodable byte counts as one character and is copied as it is; length 0 would leave
        // the loop standing still.
        if (length == 0) length = 1;
        piece.append(reinterpret_cast<const char*>(p), length);
        p += length;
    }
    return piece;
}

} // namespace kalmo_logging
