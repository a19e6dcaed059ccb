// Searches shared by the scanners and the item parser; internal to the text area.
#pragma once

#include <cstddef>

namespace kalmo::text {

// The first place where the whole delimiter begins, or null at the terminating zero. With a
// non-empty quote string, delimiters between quotes do not count. A null or empty delimiter
// is never found.
const char* findDelimiter(const char* text, const char* delimiter, const char* quote);

// A new zero-terminated copy of length bytes of text; null when memory ran out.
char* copyPart(const char* text, std::size_t length);

} // namespace kalmo::text
