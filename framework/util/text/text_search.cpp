// Finding a delimiter outside quotes, and copying part of a text into a new block.
#include "text_search.h"

#include <cstdlib>
#include <cstring>

namespace kalmo::text {

namespace {

bool beginsWith(const char* text, const char* prefix, std::size_t length) {
    return std::strncmp(text, prefix, length) == 0;
}

} // namespace

const char* findDelimiter(const char* text, const char* delimiter, const char* quote) {
    if (text == nullptr || delimiter == nullptr || delimiter[0] == '\0') return nullptr;
    std::size_t delimiterLength = std::strlen(delimiter);
    // An empty quote string would toggle without advancing.
    std::size_t quoteLength = quote != nullptr ? std::strlen(quote) : 0;
    bool inQuote = false;
    const char* at = text;
    while (*at != '\0') {
        if (!inQuote && *at == delimiter[0]) {
            // strncmp stops at the text's zero, so a delimiter cut by the end never matches.
            if (beginsWith(at + 1, delimiter + 1, delimiterLength - 1)) return at;
            ++at;
        } else if (quoteLength > 0 && beginsWith(at, quote, quoteLength)) {
            inQuote = !inQuote;
            at += quoteLength;
        } else {
            ++at;
        }
    }
    return nullptr;
}

char* copyPart(const char* text, std::size_t length) {
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

} // namespace kalmo::text
