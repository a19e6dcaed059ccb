// The profile file's layout: a count line, then per section a "begin <name>" line, the
// section's text as it was given, and an "end" line.
#pragma once

#include <cstdio>

namespace felmar {

// Writes the sections in the file's layout. A null text writes no text line. 0, or -5 when
// the stream reports a write error.
int writeSections(std::FILE* file, const char* const* names, const char* const* texts, int count);

// Reads the sections back. On 0 it stores new (malloc) arrays of *count names and texts, every
// entry a malloc'ed text. On failure nothing is handed out (arrays null, count 0): -2 for a
// file that does not follow the layout, -1 when memory ran out.
int readSections(std::FILE* file, char*** names, char*** texts, int* count);

} // namespace felmar
