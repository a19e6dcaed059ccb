// Reading and writing the signed decimal numbers of the geometry text forms.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kalmo::geometry {

// The leading integer of [begin, end) as atoi and scanf read it: white space, an optional
// sign, digits. False when there are no digits. Values beyond the 64-bit range saturate.
bool readLeadingInteger(const char* begin, const char* end, std::int64_t& value);

// Stores `value` truncated to `width` bytes (1, 2, 4 or 8) at an address of any alignment.
void storeTruncated(void* address, int width, std::int64_t value);

// Writes the signed decimal text of the `width`-byte value at `address` (1, 2, 4 or 8) into
// `out`, which has room for at least 21 bytes, zero-terminated; gives the text's length, or
// -1 for another width.
int writeDecimal(int width, const void* address, char* out, std::size_t room);

} // namespace kalmo::geometry
