// The wide texts that controls and list rows show, measured and copied within their bounds.
#pragma once

#include <cstddef>

namespace orvik_bars {

// Units before the terminator, reading at most limit units.
std::size_t wideLength(const char16_t* text, std::size_t limit);

// Copies a wide text that a provider handed out as a block of sizeBytes bytes into buffer
// (capacity units with the terminator), never reading past the block nor writing past the
// buffer; the units copied. A missing text or block gives the empty text.
int copyWideText(const char16_t* text, long long sizeBytes, char16_t* buffer, int capacity);

} // namespace orvik_bars
