#include "wide_text.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace orvik_bars {
namespace {

constexpr char32_t replacement = 0xFFFD;

// Decodes one code point at text[*at] and advances past it; a malformed or cut sequence
// costs one byte and gives the replacement character.
char32_t decodeOne(const unsigned char* text, std::size_t length, std::size_t* at) {
    const unsigned char lead = text[*at];
    int extra = 0;
    char32_t value = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        ++*at;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1, value = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, value = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, value = lead & 0x07, least = 0x10000;
    } else {
        ++*at;
        return replacement;
    }
    if (length - *at <= static_cast<std::size_t>(extra)) {
        ++*at;
        return replacement;
    }
    for (int i = 1; i <= extra; ++i) {
        const unsigned char next = text[*at + i];
        if ((next & 0xC0) != 0x80) {
            ++*at;
            return replacement;
        }
        value = (value << 6) | (next & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        ++*at;
        return replacement;
    }
    *at += static_cast<std::size_t>(extra) + 1;
    return value;
}

} // namespace

char16_t* widenBytes(const char* text, std::size_t length) {
    if (text == nullptr) return nullptr;
    // Every byte gives at most one unit, except four-byte sequences, which give two.
    if (length > (SIZE_MAX / sizeof(char16_t)) - 1) return nullptr;
    auto* wide = static_cast<char16_t*>(std::malloc((length + 1) * sizeof(char16_t)));
    if (wide == nullptr) return nullptr;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    std::size_t at = 0;
    std::size_t out = 0;
    while (at < length) {
        const char32_t c = decodeOne(bytes, length, &at);
        if (c >= 0x10000) {
            const char32_t v = c - 0x10000;
            wide[out++] = static_cast<char16_t>(0xD800 + (v >> 10));
            wide[out++] = static_cast<char16_t>(0xDC00 + (v & 0x3FF));
        } else {
            wide[out++] = static_cast<char16_t>(c);
        }
    }
    wide[out] = 0;
    return wide;
}

char16_t* widenText(const char* text) {
    if (text == nullptr) return nullptr;
    return widenBytes(text, std::strlen(text));
}

std::size_t wideLength(const char16_t* text, std::size_t limit) {
    if (text == nullptr) return 0;
    std::size_t n = 0;
    while (n < limit && text[n] != 0) ++n;
    return n;
}

int copyWideText(const char16_t* text, long long sizeBytes, char16_t* buffer, int capacity) {
    if (buffer == nullptr || capacity < 1) return 0;
    const long long available = text != nullptr && sizeBytes > 0 ? sizeBytes / 2 : 0;
    int n = 0;
    while (n < capacity - 1 && n < available && text[n] != 0) {
        buffer[n] = text[n];
        ++n;
    }
    buffer[n] = 0;
    return n;
}

} // namespace orvik_bars
