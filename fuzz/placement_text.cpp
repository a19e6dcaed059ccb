// The window's profile section comes from a file the user may edit: whatever it holds, the
// values read lie within their ranges, and what is written of them reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "placement_text.h"
#include "sanitizer_options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const orvik::PlacementValues read = orvik::readPlacementText(text.c_str());
    for (int i = 0; i < orvik::placementItemCount; ++i) {
        if (!read.seen[i]) continue;
        if (read.value[i] < orvik::placementLow(i) || read.value[i] > orvik::placementHigh(i))
            std::abort();
    }
    const orvik::PlacementValues back =
        orvik::readPlacementText(orvik::placementText(read).c_str());
    for (int i = 0; i < orvik::placementItemCount; ++i) {
        if (read.seen[i] && (!back.seen[i] || back.value[i] != read.value[i])) std::abort();
    }
    return 0;
}
