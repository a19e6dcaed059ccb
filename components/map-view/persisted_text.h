// The view's section of the profile: five name=value lines in a fixed order, then the switch
// "Best Map" and the maps the user ordered, when there are any.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavlo {

enum PersistedKey : int {
    persistedDecoration,
    persistedScale,
    persistedScaleMin,
    persistedScaleMax,
    persistedViewPosition,
    persistedBestMap,
    persistedMapOrder, // may come again and again
    persistedKeyCount,
};

const char* persistedKeyName(int key);

struct PersistedValues {
    int decoration = 0;
    std::int32_t scale = 0;
    std::int32_t scaleMin = 0;
    std::int32_t scaleMax = 0;
    std::int64_t originX = 0;
    std::int64_t originY = 0;
    bool bestMap = false;
    // The maps ordered by hand: true for foreground, and the map's source.
    std::vector<std::pair<bool, std::string>> order;
};

// "foreground,<source>" or "background,<source>" of a map order line; false for anything else.
bool parseMapOrder(const std::string& value, bool* foreground, std::string* source);

// A new malloc block holding the lines and a terminating zero; null when memory ran out. A
// line whose value cannot be encoded is left out.
char* buildPersistedText(const PersistedValues& values);

struct PersistedItem {
    int key;           // PersistedKey
    std::string value; // as written after "="
};

// The items to apply, in order: each expected key in turn takes the current item when the
// names match, otherwise it is skipped; an item matching none of the keys still expected, or
// one that does not parse, ends the reading.
std::vector<PersistedItem> readPersistedText(const char* text);

} // namespace tavlo
