// Query texts as users put them in their configuration: any bytes parse or fail with a code,
// a parsed filter evaluates against a record with and without a source, and a quoted text
// reads back as itself.
#include <cstddef>
#include <cstdint>
#include <string>

#include "database/quoted_text.h"
#include "query_language.h"
#include "sanitizer_options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    database::ParsedQuery query = database::parseQuery(text.c_str());
    if (query.status != kalmoOk && query.status != kalmoFailed && query.status != kalmoNotFound &&
        query.status != kalmoInvalid && query.status != kalmoNoSuchTable) {
        __builtin_trap();
    }
    database::mapSelectionOf(query.hasSelect, query.select);
    if (query.hasFilter) {
        const auto anyOdd = [](const void*, std::int64_t handle) { return (handle & 1) != 0; };
        database::evaluateFilter(query.filter, {"file:/a.jpg", anyOdd, nullptr});
        database::evaluateFilter(query.filter, {nullptr, anyOdd, nullptr});
    }
    // The same bytes as a select list and as a filter on their own.
    database::mapSelectionOf(true, database::parseSelectList(text.c_str()));
    database::Filter filter;
    database::parseFilter(text.c_str(), filter);
    // Any text quoted for a query reads back as itself.
    const std::string plain(text.c_str());
    const std::string quoted = "source=" + database::quotedForQuery(plain);
    if (!database::parseFilter(quoted.c_str(), filter) || filter.right.text != plain)
        __builtin_trap();
    return 0;
}
