// Laying out the strip's controls from its client rectangle, clamped to screen coordinates.
#include "strip_layout.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace orvik_bars {
namespace {

// Far beyond any screen; keeps the sums below inside an int whatever was measured.
constexpr std::int64_t coordinateLimit = 1 << 24;

// Needs a 64-bit value, so that a sum is clamped before it is narrowed to int.
int clampCoordinate(std::int64_t value) {
    return static_cast<int>(std::clamp(value, -coordinateLimit, coordinateLimit));
}

PlatformRect at(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height) {
    // A negative size becomes an empty rectangle, as for the status when the strip is too narrow
    // for it.
    width = std::max<std::int64_t>(width, 0);
    height = std::max<std::int64_t>(height, 0);
    return PlatformRect{clampCoordinate(x), clampCoordinate(y), clampCoordinate(x + width),
                        clampCoordinate(y + height)};
}

} // namespace

StripLayout layOutStrip(const StripContents& contents) {
    StripLayout layout;
    const std::int64_t left = contents.client.left;
    const std::int64_t top = contents.client.top;
    const std::int64_t right = contents.client.right;
    const std::int64_t h = static_cast<std::int64_t>(contents.client.bottom) - top;
    const std::int64_t half = h / 2;
    const std::int64_t eighth = h / 8;
    // Moves right past each part that is present, so a missing part leaves no gap. With left at 0
    // and a title width of 60, the title takes 0 to 70, the scale group starts at 70 with its last
    // button ending at 218, and the status starts at 220.
    std::int64_t x = left;

    if (contents.menu) {
        const std::int64_t w = std::clamp<std::int64_t>(contents.titleWidth, 0, coordinateLimit);
        layout.title = at(x, top + eighth, w + 10, half);
        x += w + 10;
    }
    if (contents.scale) {
        // Centres the buttons, which are 18 high: a strip 26 high puts them 4 below its top.
        const std::int64_t yb = top + (h - 18) / 2;
        layout.stepUpCoarse = at(x, yb, 24, 18);
        layout.stepUpFine = at(x + 26, yb, 18, 18);
        layout.scaleText = at(x + 46, top + eighth, 56, half);
        layout.stepDownFine = at(x + 104, yb, 18, 18);
        layout.stepDownCoarse = at(x + 124, yb, 24, 18);
        x += 150;
    }
    if (contents.status) {
        layout.status = at(x, top + eighth, right - left - x - inputButtonRoom, half);
    }
    return layout;
}

} // namespace orvik_bars
