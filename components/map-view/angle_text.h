// Longitude and latitude as the calibration dialog shows and reads them: a hemisphere letter,
// degrees, minutes and seconds with hundredths, or decimal degrees.
#pragma once

#include <cstdint>
#include <string>

namespace tavlo {

enum class AngleAxis { longitude, latitude };

// Receives each digit the parser takes, for the debug output.
using AngleDigitObserver = void (*)(void* user, int digit);

// The most characters of a field that are ever read.
inline constexpr int angleTextLimit = 20;

// Reads at most angleTextLimit units of text (stopping at a zero unit) into world units
// (2^54 per degree, latitude positive south). False for a text that is not an angle of the axis
// or lies outside +-180 (longitude) or +-90 (latitude) degrees; *value is then unchanged.
bool parseAngle(const char16_t* text, int length, AngleAxis axis, std::int64_t* value,
                AngleDigitObserver observer = nullptr, void* user = nullptr);

// "E8°30'15.25"" for a value, "0°0'0.0"" for zero; every part truncated.
std::u16string formatAngle(std::int64_t value, AngleAxis axis);

} // namespace tavlo
