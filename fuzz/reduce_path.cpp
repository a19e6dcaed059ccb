// Paths are reduced in place: arbitrary bytes must never be read or written past their
// zero, the result never grows, and no "." segment survives.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "kalmo/text.h"
#include "sanitizer_options.h"

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

bool hasDotSegment(const char* path) {
    for (const char* at = path; *at != '\0'; ++at) {
        bool starts = at == path || isSeparator(at[-1]);
        if (starts && at[0] == '.' && (at[1] == '\0' || isSeparator(at[1]))) return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    char* path = static_cast<char*>(std::malloc(size + 1));
    if (path == nullptr) return 0;
    std::memcpy(path, data, size);
    path[size] = '\0';
    std::size_t before = std::strlen(path);

    if (reducePath(path) != 1 || std::strlen(path) > before || hasDotSegment(path))
        __builtin_trap();

    std::free(path);
    return 0;
}
