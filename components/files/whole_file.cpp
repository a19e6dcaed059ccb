// Reading a whole file through one buffer.
#include "orvik/whole_file.h"

#include <cstdio>

namespace orvik {

// Checks the cap before each chunk is appended; tooLarge and cannotRead leave the part read so far
// in *bytes, cannotOpen its old content.
FileRead readWholeFile(const char* path, std::size_t maximum, std::string* bytes) {
    std::FILE* file = path != nullptr ? std::fopen(path, "rb") : nullptr;
    if (file == nullptr) return FileRead::cannotOpen;
    bytes->clear();
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        // The size never passes maximum, so the subtraction cannot wrap: with cap 199999 and
        // 196608 bytes held, 3391 still fit and 3392 are refused.
        if (got > maximum - bytes->size()) {
            std::fclose(file);
            return FileRead::tooLarge;
        }
        bytes->append(buffer, got);
    }
    // A zero from fread means end or error; only the stream tells which, so ask before closing.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return failed ? FileRead::cannotRead : FileRead::done;
}

} // namespace orvik
