// Parsing URLs into file, debug, database and other kinds.
#include <cstdlib>
#include <cstring>

#include "kalmo/text.h"
#include "text_search.h"

using kalmo::text::copyPart;

namespace {

// A URL's own failure codes; they do not carry the general meanings of the status codes.
constexpr int urlNoScheme = -1;
// The record or one of its texts could not be allocated.
constexpr int urlNoMemory = -2;
// The part behind the colon lacks the slash that file and database URLs need.
constexpr int urlBadPath = -3;

// Holds the caller's optional outputs, either of which may be null, so that each failure in
// parseURL is a single return.
struct Outcome {
    int* error;
    int* position;

    // Releases whatever the parse has built so far. url may be null or have only some of its
    // texts, because deleteParsedURL accepts both. The position given here replaces the one
    // parseURL stored earlier.
    ParsedURL* fail(int code, int positionValue, ParsedURL* url) const {
        if (error != nullptr) *error = code;
        if (position != nullptr) *position = positionValue;
        deleteParsedURL(url);
        return nullptr;
    }
};

// Any leading part of a known scheme name selects it, the empty scheme included.
int schemeKind(const char* scheme, std::size_t length) {
    struct Known {
        const char* name;
        int kind;
    };
    // The first match wins, so the order decides shared beginnings: "" gives file, "d" gives
    // debug, and "da" falls through to database.
    static constexpr Known known[] = {
        {"file", urlKindFile}, {"debug", urlKindDebug}, {"database", urlKindDatabase}};
    for (const Known& candidate : known) {
        // A scheme longer than the name cannot be a leading part of it, as "files" against "file".
        if (length <= std::strlen(candidate.name) &&
            std::strncmp(scheme, candidate.name, length) == 0)
            return candidate.kind;
    }
    return urlKindOther;
}

// Copies [from, to) into *slot; false when memory ran out.
bool take(char** slot, const char* from, const char* to) {
    *slot = copyPart(from, static_cast<std::size_t>(to - from));
    return *slot != nullptr;
}

} // namespace

// Splits at the first colon, picks the kind from what precedes it and copies the texts that kind
// needs. The caller owns the result and releases it with deleteParsedURL. On failure the result is
// null and no block is left behind.
KALMO_API ParsedURL* parseURL(const char* text, int* error, int* position) {
    Outcome outcome{error, position};
    const char* colon = text != nullptr ? std::strchr(text, ':') : nullptr;
    if (colon == nullptr) return outcome.fail(urlNoScheme, 0, nullptr);
    int afterColon = static_cast<int>(colon - text) + 1;
    if (position != nullptr) *position = afterColon;

    // calloc leaves both texts null, so the record can be deleted at any later step, and a text
    // that is not copied reads as missing.
    auto* url = static_cast<ParsedURL*>(std::calloc(1, sizeof(ParsedURL)));
    if (url == nullptr) return outcome.fail(urlNoMemory, -1, nullptr);
    url->kind = schemeKind(text, static_cast<std::size_t>(colon - text));
    const char* rest = colon + 1;
    const char* end = rest + std::strlen(rest);

    switch (url->kind) {
    case urlKindFile: {
        const char* path = rest;
        if (std::strncmp(rest, "//", 2) == 0) {
            const char* host = rest + 2;
            path = std::strchr(host, '/');
            const char* hostEnd = path != nullptr ? path : end;
            // An empty host is left as null instead of being copied.
            if (hostEnd != host && !take(&url->first, host, hostEnd))
                return outcome.fail(urlNoMemory, -1, url);
            if (path == nullptr) break;
        } else if (*rest != '/') {
            return outcome.fail(urlBadPath, -1, url);
        }
        // The copy starts at the slash, so the path keeps it.
        if (!take(&url->second, path, end)) return outcome.fail(urlNoMemory, -1, url);
        break;
    }
    case urlKindDebug: break;
    case urlKindDatabase: {
        if (*rest != '/') return outcome.fail(urlBadPath, afterColon, url);
        const char* tablePath = rest + 1;
        const char* question = std::strchr(tablePath, '?');
        const char* pathEnd = question != nullptr ? question : end;
        // Only a question mark directly behind the slash skips the name. Without a question mark
        // the pointer is null and differs from tablePath, so "database:/" copies an empty name.
        if (question != tablePath && !take(&url->first, tablePath, pathEnd))
            return outcome.fail(urlNoMemory, -1, url);
        if (question != nullptr && !take(&url->second, question + 1, end))
            return outcome.fail(urlNoMemory, -1, url);
        break;
    }
    default:
        // If the first copy fails the second is not tried, and fail releases whichever one was
        // made.
        if (!take(&url->first, text, colon) || !take(&url->second, rest, end))
            return outcome.fail(urlNoMemory, -1, url);
        break;
    }
    // Success is reported only after every copy has worked.
    if (error != nullptr) *error = kalmoOk;
    return url;
}

// Frees the texts before the record that holds their pointers. free ignores null, so a half-filled
// record from a failed parse is released the same way.
KALMO_API int deleteParsedURL(ParsedURL* url) {
    if (url == nullptr) return 0;
    // A debug record never holds texts; its fields stay null.
    std::free(url->first);
    std::free(url->second);
    std::free(url);
    return 1;
}
