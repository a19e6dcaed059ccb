// Query texts as users put them in their configuration: any bytes parse or fail with a code,
// and a parsed filter evaluates against a record with and without a source.
#include <cstddef>
#include <cstdint>
#include <string>

#include "query_language.h"
#include "sanitizer_options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    database::ParsedQuery query = database::parseQuery(text.c_str());
    if (query.status != 0 && query.status != -1 && query.status != -2 && query.status != -5 &&
        query.status != -9) {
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
    return 0;
}
