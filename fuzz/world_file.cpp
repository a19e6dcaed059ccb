// World files sit beside users' pictures: any bytes must either give an invertible model with two
// or four corner ties, or a problem that names a line of the file.
#include <cmath>
#include <cstdint>
#include <string_view>

#include "georef/world_file.h"
#include "sanitizer_options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    georef::Affine model;
    georef::Problem problem;
    if (georef::readWorldFile(text, "fuzz.wld", &model, &problem)) {
        georef::Affine inverse;
        if (!georef::invertAffine(model, &inverse)) __builtin_trap();
        const georef::Calibration c = georef::calibrationOfModel(model, 640, 480);
        if (c.ties.size() != 2 && c.ties.size() != 4) __builtin_trap();
        if (!georef::tiesWithinWorld(c, "fuzz.wld", 5, &problem) && problem.message.empty())
            __builtin_trap();
    } else if (problem.file != "fuzz.wld" || problem.line < 1 || problem.message.empty()) {
        __builtin_trap();
    }
    return 0;
}
