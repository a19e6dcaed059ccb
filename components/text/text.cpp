// UTF-8 to UTF-16 and back; a malformed sequence costs only its first byte.
#include "orvik/text.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace orvik::text {
namespace {

// Stands in for each byte or surrogate that cannot be decoded, in both directions.
constexpr char32_t replacement = 0xFFFD;

// The code point that starts at bytes[at], advancing at past it. A sequence that is not
// well-formed costs only its first byte, so that whatever follows is read on its own.
char32_t decodeOne(const unsigned char* bytes, std::size_t length, std::size_t& at) {
    // The caller guarantees at < length; each path below advances at by one or more, which is what
    // lets the loop in decodeUtf8 end.
    const unsigned char lead = bytes[at];
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    std::size_t trailing = 0;
    char32_t value = 0;
    // The smallest code point that needs this many bytes; a smaller value means the sequence is
    // overlong.
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        trailing = 1, value = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        trailing = 2, value = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        trailing = 3, value = lead & 0x07, least = 0x10000;
    } else {
        ++at;
        return replacement;
    }
    // length - at counts the lead byte too, so a whole sequence needs trailing + 1 bytes left.
    // Checking this first keeps the loop below inside the text.
    if (length - at <= trailing) {
        ++at;
        return replacement;
    }
    for (std::size_t k = 1; k <= trailing; ++k) {
        const unsigned char next = bytes[at + k];
        if ((next & 0xC0) != 0x80) {
            ++at;
            return replacement;
        }
        // Each trailing byte adds six bits: for E2 82 AC the value goes 0x2, 0x82, 0x20AC.
        value = (value << 6) | (next & 0x3F);
    }
    // The bit pattern alone lets through values that UTF-8 forbids: C0 AF gives 0x2F, below 0x80;
    // ED A0 80 gives the surrogate 0xD800; F4 90 80 80 gives 0x110000, past the last code point.
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        ++at;
        return replacement;
    }
    at += trailing + 1;
    return value;
}

// Feeds the UTF-16 units of length bytes of UTF-8 to put, one at a time.
template <typename Put>
void decodeUtf8(const char* text, std::size_t length, Put put) {
    // Unsigned bytes are needed because plain char may be signed, and a byte such as C3 would then
    // compare as less than 0x80.
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    for (std::size_t at = 0; at < length;) {
        const char32_t c = decodeOne(bytes, length, at);
        if (c >= 0x10000) {
            // Twenty bits remain, ten for each surrogate: U+1F5FA leaves 0xF5FA, which gives D83D
            // and DDFA.
            const char32_t v = c - 0x10000;
            put(static_cast<char16_t>(0xD800 + (v >> 10)));
            put(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        } else {
            put(static_cast<char16_t>(c));
        }
    }
}

// Expects a code point that is neither a surrogate nor above 0x10FFFF, which toUtf8 ensures.
// U+20AC takes the three-byte branch and gives E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

} // namespace

std::u16string toUtf16(std::string_view text) {
    std::u16string out;
    // The result never has more units than the text has bytes, so this one reservation is enough.
    out.reserve(text.size());
    decodeUtf8(text.data(), text.size(), [&out](char16_t unit) { out.push_back(unit); });
    return out;
}

std::u16string toUtf16(const char* text) {
    return text != nullptr ? toUtf16(std::string_view(text)) : std::u16string();
}

std::u16string toUtf16(const char* text, std::size_t length) {
    return text != nullptr ? toUtf16(std::string_view(text, length)) : std::u16string();
}

char16_t* newWideText(const char* text, std::size_t length) {
    if (text == nullptr) return nullptr;
    // Every byte gives at most one unit: a four-byte sequence gives two.
    if (length > SIZE_MAX / sizeof(char16_t) - 1) return nullptr;
    // The caller owns the block and releases it with std::free. The extra unit is for the
    // terminator, so even an empty text gets a block.
    auto* wide = static_cast<char16_t*>(std::malloc((length + 1) * sizeof(char16_t)));
    if (wide == nullptr) return nullptr;
    std::size_t out = 0;
    decodeUtf8(text, length, [wide, &out](char16_t unit) { wide[out++] = unit; });
    wide[out] = u'\0';
    return wide;
}

char16_t* newWideText(const char* text) {
    return text != nullptr ? newWideText(text, std::strlen(text)) : nullptr;
}

std::string toUtf8(std::u16string_view text) {
    std::string out;
    // A lower bound: a unit can give up to three bytes, and the string grows when it has to.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // A high surrogate counts only with a low one right behind it; the length test comes first
        // so that the last unit is not read past. D83D DDFA gives 0x10000 + 0xF400 + 0x1FA, which
        // is U+1F5FA.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            // The index is not moved further, so the unit after a lone surrogate is read on its
            // own.
            c = replacement;
        }
        appendUtf8(out, c);
    }
    return out;
}

std::string toUtf8(const char16_t* text) {
    return text != nullptr ? toUtf8(std::u16string_view(text)) : std::string();
}

} // namespace orvik::text
