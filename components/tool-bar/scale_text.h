// The tool bar's scale text: the denominator N of the map scale as "1:N", "1:Nk" or "1:Nm".
#pragma once

namespace orvik_bars {

// The bar keeps room for this many wide characters, terminator included.
inline constexpr int scaleTextCapacity = 15;

// Writes the scale text for denominator into buffer, cut to fit capacity units with the
// terminator; its length. Nothing is written when capacity is below 1.
int formatScaleText(int denominator, char16_t* buffer, int capacity);

} // namespace orvik_bars
