// The map view's section of the profile: any bytes are read without harm, every map order line
// is taken or refused whole, and what was taken survives being written and read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "persisted_text.h"
#include "sanitizer_options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    tavlo::PersistedValues values;
    int previous = -1;
    for (const tavlo::PersistedItem& item : tavlo::readPersistedText(text.c_str())) {
        // Keys come in their order; only the map order repeats.
        if (item.key < previous || (item.key == previous && item.key != tavlo::persistedMapOrder))
            __builtin_trap();
        previous = item.key;
        if (item.key == tavlo::persistedBestMap) values.bestMap = item.value == "1";
        if (item.key != tavlo::persistedMapOrder) continue;
        bool foreground = false;
        std::string source;
        if (!tavlo::parseMapOrder(item.value, &foreground, &source)) continue;
        if (source.empty()) __builtin_trap();
        values.order.emplace_back(foreground, source);
    }
    // Sources with a line break are left out on writing; every other one comes back, in order.
    std::vector<std::pair<bool, std::string>> writable;
    for (const auto& order : values.order)
        if (order.second.find_first_of("\r\n") == std::string::npos) writable.push_back(order);
    char* written = tavlo::buildPersistedText(values);
    if (written == nullptr) return 0;
    std::size_t orders = 0;
    bool bestMap = false;
    for (const tavlo::PersistedItem& item : tavlo::readPersistedText(written)) {
        if (item.key == tavlo::persistedBestMap) bestMap = item.value == "1";
        if (item.key == tavlo::persistedMapOrder) {
            bool foreground = false;
            std::string source;
            if (!tavlo::parseMapOrder(item.value, &foreground, &source) ||
                orders >= writable.size() || writable[orders].first != foreground ||
                writable[orders].second != source)
                __builtin_trap();
            ++orders;
        }
    }
    std::free(written);
    if (orders != writable.size() || bestMap != values.bestMap) __builtin_trap();
    return 0;
}
