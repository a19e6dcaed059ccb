// Taking apart the small structured texts that components exchange and keep: name=value
// items, delimited fields, URLs of data sources and files, and file paths.
//
// All texts are zero-terminated byte strings. Every text handed out is a new malloc block
// that the caller releases with free (a ParsedURL with deleteParsedURL). Nothing locks.
#pragma once

#include "kalmo/base.h"

enum ParsedURLKind : int {
    urlKindOther = 0,    // first: the scheme; second: everything after its ":"
    urlKindFile = 1,     // first: the host or null; second: the path from its "/", or null
    urlKindDebug = 2,    // neither text is set (both null)
    urlKindDatabase = 3, // first: the table path or null; second: the query or null
};

struct ParsedURL {
    int kind; // ParsedURLKind
    char* first;
    char* second;
};

// A new copy of the text; null for a null text or when memory ran out.
KALMO_API char* collect(const char* text);

// The address in the text where the whole delimiter first occurs, or null when it does not
// occur (a null or empty delimiter never does) or the text is null. When collected is given
// and the delimiter does not begin the text, *collected receives a copy of the part before
// it (all of the text when it does not occur); when it begins the text, *collected is left
// untouched. Null with *collected null when memory ran out.
KALMO_API const char* scanAndCollect(const char* text, const char* delimiter, char** collected);

// The address of the first character for which the predicate gives 0 (each character is
// passed as a signed char widened to int), or of the terminating zero; null for a null text
// or predicate. When collected is given and at least one character passed, *collected
// receives a copy of them; otherwise it is left untouched. Null with *collected null when
// memory ran out.
KALMO_API const char* scanAndCollectPos(const char* text, int (*predicate)(int), char** collected);

// Reads one name=value item. The "=" and the delimiter are searched outside quotes when a
// quote string is given (the quotes stay in the texts). *name receives the text before "="
// (untouched when it is empty) and *value the text up to the delimiter or the end (untouched
// when it is empty). Gives the address just after the delimiter, or of the terminating zero
// when there is none; 0 when no "=" is left, *name then holding a copy of the rest (possibly
// empty) for the caller to release. On memory exhaustion: 0 with *name and *value null.
KALMO_API const char* parseAttributeValueItem(const char* text, const char* quote,
                                              const char* delimiter, char** name, char** value);

// Splits a URL into its kind and texts. *position is the index just after the first ":".
// Null with *error set: -1 (no ":", *position 0), -3 (a file path not beginning with "/",
// *position -1; a database URL without "/" after its ":"), -2 (memory ran out, *position
// -1). *error is 0 on success. error and position may be null.
KALMO_API ParsedURL* parseURL(const char* text, int* error, int* position);

// Releases the record and the texts it owns; 1, or 0 for null.
KALMO_API int deleteParsedURL(ParsedURL* url);

// Drops "." segments and ".." together with the segment before it, in place; "/" and "\"
// both separate segments and neither is converted. 1, or 0 for a null path.
KALMO_API int reducePath(char* path);
