// Quoting a text for a query of the Database, e.g. a map's source in "filter=source=...".
#pragma once

#include <string>
#include <string_view>

namespace database {

// The text between double quotes, with every " and \ inside preceded by a backslash, so that
// the query language reads back exactly the text, whatever characters it holds.
inline std::string quotedForQuery(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

} // namespace database
