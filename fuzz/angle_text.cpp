// Angle fields of the calibration dialog take whatever the user types: the parser must read
// at most twenty units and never past the text, and whatever it accepts must lie within the
// axis' range and read back from its own formatted form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "angle_text.h"
#include "kalmo/geometry.h"
#include "sanitizer_options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const tavlo::AngleAxis axis =
        (data[0] & 1) ? tavlo::AngleAxis::latitude : tavlo::AngleAxis::longitude;
    const std::size_t units = (size - 1) / 2;
    // Exactly as long as the input, no terminator: any read past it is a fault.
    std::vector<char16_t> text(units);
    if (units > 0) std::memcpy(text.data(), data + 1, units * 2);
    std::int64_t value = 0;
    if (!tavlo::parseAngle(text.data(), static_cast<int>(units), axis, &value)) return 0;
    const std::int64_t limit = axis == tavlo::AngleAxis::longitude ? geometryWorldLongitudeLimit
                                                                   : geometryWorldLatitudeLimit;
    if (value > limit || value < -limit) std::abort();
    const std::u16string shown = tavlo::formatAngle(value, axis);
    std::int64_t back = 0;
    if (!tavlo::parseAngle(shown.c_str(), -1, axis, &back)) std::abort();
    const std::int64_t hundredth = geometryWorldUnitsPerDegree / 360000 + 1000;
    if (back - value > hundredth || value - back > hundredth) std::abort();
    return 0;
}
