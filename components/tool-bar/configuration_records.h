// The records that the shell hands over as configuration values, as the bars read them.
// Each is a run of words owned by the configuring party.
#pragma once

#include "kalmo/base.h"

namespace orvik_bars {

// "dovraMenu", "quillanMenu", "tavloMenu": a title (narrow text or null), item labels
// (narrow texts), their command identifiers, and the item count.
struct MenuDescription {
    const char* title;
    const char* const* labels;
    const int* commands;
    KalmoWord count;
};

// "quillanDataSpec": one column per title and query text.
struct DataSpecification {
    KalmoWord count;
    const char* const* titles;
    const char* const* queries;
};

// "dovraScale": four ints of which only the second, the denominator N of 1:N, is used.
struct ScaleRecord {
    int values[4];
};
inline constexpr int scaleDenominatorIndex = 1;

// The number of items a description can be read for: none when its arrays are missing.
inline int usableItemCount(const MenuDescription* menu) {
    if (menu == nullptr || menu->labels == nullptr || menu->commands == nullptr || menu->count <= 0)
        return 0;
    return menu->count > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(menu->count);
}

} // namespace orvik_bars
