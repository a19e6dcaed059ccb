// Reading and writing the signed decimal numbers of the geometry text forms.
#include "decimal_text.h"

#include <cstdio>
#include <cstring>

namespace kalmo::geometry {
namespace {

// Parses a leading integer into 64 bits and moves integers of 1, 2, 4 or 8 bytes between memory
// and decimal text. Reading clamps to the 64-bit range, while storing keeps only the low bytes, so
// 300 stored in one byte becomes 44.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A scalar is reached through an untyped address, so it is copied, never dereferenced.
template <typename Integer>
void storeAs(void* address, std::int64_t value) {
    const auto narrow = static_cast<Integer>(value);
    std::memcpy(address, &narrow, sizeof narrow);
}

template <typename Integer>
long long loadAs(const void* address) {
    Integer value;
    std::memcpy(&value, address, sizeof value);
    return value;
}

} // namespace

// The value is written only on success; a false result leaves the caller's variable as it was.
bool readLeadingInteger(const char* begin, const char* end, std::int64_t& value) {
    const char* at = begin;
    while (at < end && isSpace(*at)) ++at;
    bool negative = false;
    if (at < end && (*at == '+' || *at == '-')) {
        negative = *at == '-';
        ++at;
    }
    // The end is tested first because the character there may not be readable. A lone sign fails
    // here too.
    if (at == end || *at < '0' || *at > '9') return false;
    // Accumulate the magnitude unsigned: the most negative value has no positive twin.
    const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
    std::uint64_t magnitude = 0;
    bool saturated = false;
    for (; at < end && *at >= '0' && *at <= '9'; ++at) {
        const unsigned digit = static_cast<unsigned>(*at - '0');
        // Tests before multiplying, so the magnitude cannot wrap. For a positive number,
        // 922337203685477580 may still take a 7 but not an 8.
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
    case 1: storeAs<std::int8_t>(address, value); break;
    case 2: storeAs<std::int16_t>(address, value); break;
    case 4: storeAs<std::int32_t>(address, value); break;
    case 8: storeAs<std::int64_t>(address, value); break;
    default: break;
    }
}

int writeDecimal(int width, const void* address, char* out, std::size_t room) {
    long long value;
    switch (width) {
    case 1: value = loadAs<std::int8_t>(address); break;
    case 2: value = loadAs<std::int16_t>(address); break;
    case 4: value = loadAs<std::int32_t>(address); break;
    case 8: value = loadAs<std::int64_t>(address); break;
    default: return -1;
    }
    // The longest text is -9223372036854775808, 20 characters and the terminator.
    return std::snprintf(out, room, "%lld", value);
}

} // namespace kalmo::geometry
