// Signed decimal numbers read from and written into the geometry text forms, at any width.
#include "decimal_text.h"

#include <cstdio>
#include <cstring>

namespace kalmo::geometry {
namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

bool readLeadingInteger(const char* begin, const char* end, std::int64_t& value) {
    const char* at = begin;
    while (at < end && isSpace(*at)) ++at;
    bool negative = false;
    if (at < end && (*at == '+' || *at == '-')) {
        negative = *at == '-';
        ++at;
    }
    if (at == end || *at < '0' || *at > '9') return false;
    // Accumulate the magnitude unsigned: the most negative value has no positive twin.
    const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
    std::uint64_t magnitude = 0;
    bool saturated = false;
    for (; at < end && *at >= '0' && *at <= '9'; ++at) {
        const unsigned digit = static_cast<unsigned>(*at - '0');
        if (saturated || magnitude > (limit - digit) / 10) {
            saturated = true;
            continue;
        }
        magnitude = magnitude * 10 + digit;
    }
    if (saturated) magnitude = limit;
    value = negative ? static_cast<std::int64_t>(std::uint64_t{0} - magnitude)
                     : static_cast<std::int64_t>(magnitude);
    return true;
}

void storeTruncated(void* address, int width, std::int64_t value) {
    switch (width) {
    case 1: {
        const auto narrow = static_cast<std::int8_t>(value);
        std::memcpy(address, &narrow, sizeof narrow);
        break;
    }
    case 2: {
        const auto narrow = static_cast<std::int16_t>(value);
        std::memcpy(address, &narrow, sizeof narrow);
        break;
    }
    case 4: {
        const auto narrow = static_cast<std::int32_t>(value);
        std::memcpy(address, &narrow, sizeof narrow);
        break;
    }
    case 8: std::memcpy(address, &value, sizeof value); break;
    default: break;
    }
}

int writeDecimal(int width, const void* address, char* out, std::size_t room) {
    long long value;
    switch (width) {
    case 1: {
        std::int8_t v;
        std::memcpy(&v, address, sizeof v);
        value = v;
        break;
    }
    case 2: {
        std::int16_t v;
        std::memcpy(&v, address, sizeof v);
        value = v;
        break;
    }
    case 4: {
        std::int32_t v;
        std::memcpy(&v, address, sizeof v);
        value = v;
        break;
    }
    case 8: {
        std::int64_t v;
        std::memcpy(&v, address, sizeof v);
        value = v;
        break;
    }
    default: return -1;
    }
    return std::snprintf(out, room, "%lld", value);
}

} // namespace kalmo::geometry
