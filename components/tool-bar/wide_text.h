// Narrow (UTF-8) texts of the configuration become the wide texts that controls and menus show.
#pragma once

#include <cstddef>

namespace orvik_bars {

// A new zero-terminated UTF-16 copy of the text, released with free. Malformed bytes show as
// U+FFFD. Null for a null text or when memory ran out.
char16_t* widenText(const char* text);

// Same, for the first length bytes of a text that need not be terminated.
char16_t* widenBytes(const char* text, std::size_t length);

// Units before the terminator, reading at most limit units.
std::size_t wideLength(const char16_t* text, std::size_t limit);

// Copies a wide text that a provider handed out as a block of sizeBytes bytes into buffer
// (capacity units with the terminator), never reading past the block nor writing past the
// buffer; the units copied. A missing text or block gives the empty text.
int copyWideText(const char16_t* text, long long sizeBytes, char16_t* buffer, int capacity);

} // namespace orvik_bars
