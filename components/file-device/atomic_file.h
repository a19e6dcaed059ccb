// Replacing a file so that a reader only ever finds the old or the new content in full.
#pragma once

#include <cstdio>

namespace felmar {

using ContentWriter = int (*)(std::FILE* file, void* context);

// Writes the content into a new file beside path, flushes and syncs it, and renames it over
// path. A path that is a symbolic link is followed to the file it ends at, which is replaced
// there (keeping its permissions); the links stay. The writer answers 0 or a failure code.
// 0 on success; the writer's code, or -5 when the file could not be made, written or synced.
// On failure path is left as it was, no new file stays behind, and errno says why.
int replaceFile(const char* path, ContentWriter writer, void* context);

} // namespace felmar
