// Where the tool bar's controls go in the strip, from its client rectangle and what is shown.
#pragma once

#include "platform/types.h"

namespace orvik_bars {

struct StripContents {
    PlatformRect client; // the strip's client rectangle
    bool menu = false;   // a menu description is set
    int titleWidth = 0;  // the measured width of the menu title
    bool scale = false;  // a scale record is set
    bool status = false; // a status text is set
};

// Rectangles as left, top, right, bottom with right and bottom exclusive; a part that is not
// shown keeps an empty rectangle. Widths never go below zero.
struct StripLayout {
    PlatformRect title{};
    PlatformRect stepUpCoarse{}; // "++"
    PlatformRect stepUpFine{};   // "+"
    PlatformRect scaleText{};
    PlatformRect stepDownFine{};   // "-"
    PlatformRect stepDownCoarse{}; // "--"
    PlatformRect status{};
};

// Pixels kept free at the right end for the input-panel button.
inline constexpr int inputButtonRoom = 40;

StripLayout layOutStrip(const StripContents& contents);

} // namespace orvik_bars
