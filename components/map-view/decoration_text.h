// The texts of the view's decoration: ruler distances and the coordinate label.
#pragma once

#include <cstdint>
#include <string>

namespace tavlo {

// "%.1f" and a unit: mm below 0.01 m, cm below 1 m, m below 1000 m, else km. A distance at a
// threshold takes the larger unit.
std::string distanceText(double metres);

// Below this scale denominator a whole minute is too coarse for the label.
inline constexpr std::int64_t finestWholeMinuteScale = 100000;

// The label under the view's top-left pixel: longitude letter, degrees (3 digits) and minutes,
// a line break, then a space, latitude letter, degrees (2 digits) and minutes; with
// minuteDecimals the minutes carry three decimals (d°mm.mmm'). The caller brings the longitude
// into -180..180 and the latitude into -90..90.
std::u16string coordinateLabel(std::int64_t worldX, std::int64_t worldY,
                               bool minuteDecimals = false);

} // namespace tavlo
