// Copying texts, and scanning up to a delimiter or while a predicate holds.
#include <cstring>

#include "kalmo/text.h"
#include "text_search.h"

using kalmo::text::copyPart;
using kalmo::text::findDelimiter;

// Copies a text whole, up to a delimiter, or as long as a predicate holds. The scans return where
// they stopped, and the copies belong to the caller.
KALMO_API char* collect(const char* text) {
    if (text == nullptr) return nullptr;
    return copyPart(text, std::strlen(text));
}

KALMO_API const char* scanAndCollect(const char* text, const char* delimiter, char** collected) {
    if (text == nullptr) return nullptr;
    const char* found = findDelimiter(text, delimiter, nullptr);
    if (collected != nullptr && found != text) {
        std::size_t length =
            found != nullptr ? static_cast<std::size_t>(found - text) : std::strlen(text);
        *collected = copyPart(text, length);
        // Null is also the result when the delimiter is absent, but then the slot holds the rest
        // of the text.
        if (*collected == nullptr) return nullptr;
    }
    return found;
}

KALMO_API const char* scanAndCollectPos(const char* text, int (*predicate)(int), char** collected) {
    if (text == nullptr || predicate == nullptr) return nullptr;
    // The predicate gets bytes from 0x80 up as negative numbers, 0xE9 as -23, and must cope with
    // them.
    const char* at = text;
    while (*at != '\0' && predicate(static_cast<signed char>(*at)) != 0) ++at;
    if (collected != nullptr && at != text) {
        *collected = copyPart(text, static_cast<std::size_t>(at - text));
        if (*collected == nullptr) return nullptr;
    }
    return at;
}
