// Dropping "." and ".." segments from a path in place.
#include <cstddef>
#include <cstring>

#include "kalmo/text.h"

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

bool isSegment(const char* start, std::size_t length, const char* name) {
    return length == std::strlen(name) && std::strncmp(start, name, length) == 0;
}

// Where the segment that ends just before the separator at path[end] begins.
std::size_t segmentStart(const char* path, std::size_t end) {
    std::size_t start = end;
    while (start > 0 && !isSeparator(path[start - 1])) --start;
    return start;
}

} // namespace

KALMO_API int reducePath(char* path) {
    if (path == nullptr) return 0;
    std::size_t read = 0;
    std::size_t write = 0;
    while (path[read] != '\0') {
        std::size_t end = read;
        while (path[end] != '\0' && !isSeparator(path[end])) ++end;
        std::size_t length = end - read;
        std::size_t next = path[end] != '\0' ? end + 1 : end;
        if (isSegment(path + read, length, ".")) {
            read = next;
            continue;
        }
        if (isSegment(path + read, length, "..") && write >= 2) {
            // Everything written ends with a separator, so the last segment ends before it.
            std::size_t lastEnd = write - 1;
            std::size_t lastStart = segmentStart(path, lastEnd);
            std::size_t lastLength = lastEnd - lastStart;
            if (!isSegment(path + lastStart, lastLength, ".") &&
                !isSegment(path + lastStart, lastLength, "..")) {
                write = lastStart;
                read = next;
                continue;
            }
        }
        // Never ahead of the reading position, so the copy moves text toward the front.
        std::memmove(path + write, path + read, next - read);
        write += next - read;
        read = next;
    }
    path[write] = '\0';
    return 1;
}
