// The Database's persisted section as a profile may hold it: its budget line, then any bytes
// are read to their end or to the first refused map, every sample handed over is a point pair,
// nothing leaks.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "database/records.h"
#include "persisted_reader.h"
#include "sanitizer_options.h"

namespace {

int takeBlock(void*, const char* kind, const char* source, std::string_view, List* samples) {
    if (kind == nullptr || source == nullptr || samples == nullptr) __builtin_trap();
    for (ListIndex i = listCreateIndex(samples, 1); i != nullptr; listIndexInc(&i)) {
        const auto* sample = reinterpret_cast<const CalibrationSample*>(listAt(samples, i));
        if (sample->mapPoint.header.kind != geometryKindPoint ||
            sample->mapPoint.header.type->typeNumber != geometryTypeMap ||
            sample->worldPoint.header.kind != geometryKindPoint ||
            sample->worldPoint.header.type->typeNumber != geometryTypeWorld) {
            __builtin_trap();
        }
    }
    // As adding a map does: only the kind "map" is taken.
    return std::strcmp(kind, "map") == 0 ? 0 : -8;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string_view line;
    std::int64_t bytes = 0;
    const char* rest = text.c_str();
    const int budget = database::readBudgetLine(text.c_str(), &line, &bytes, &rest);
    if (budget < 0) return 0;
    if (budget == 1 && (bytes < (std::int64_t{1} << 20) || bytes > (std::int64_t{1} << 40) ||
                        rest < text.c_str() || rest > text.c_str() + text.size()))
        __builtin_trap();
    const int status = database::readPersistedText(rest, takeBlock, nullptr);
    if (status != 0 && status != -1 && status != -8 && status != -10) __builtin_trap();
    return 0;
}
