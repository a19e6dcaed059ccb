// ".map" calibration files come with users' pictures: any bytes must give two to thirty ties
// within the world, or a problem naming the file; ties of three or more either fit or are
// refused with a message.
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "georef/affine_fit.h"
#include "georef/map_file.h"
#include "sanitizer_options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    georef::MapFile map;
    georef::Problem problem;
    if (!georef::readMapFile(text, "fuzz.map", &map, &problem)) {
        if (problem.file != "fuzz.map" || problem.message.empty()) __builtin_trap();
        return 0;
    }
    const std::vector<georef::Tie>& ties = map.calibration.ties;
    if (ties.size() < 2 || ties.size() > 30) __builtin_trap();
    std::vector<georef::FitPoint> points;
    for (const georef::Tie& t : ties) {
        if (!(std::fabs(t.longitude) <= 180) || !(std::fabs(t.latitude) <= 90)) __builtin_trap();
        points.push_back({t.pictureX, t.pictureY, t.longitude, t.latitude});
    }
    georef::Fit fit;
    std::string message;
    if (points.size() >= 3 && georef::fitAffine(points, &fit, &message)) {
        if (fit.residuals.size() != points.size() || !(fit.rmsPixels >= 0)) __builtin_trap();
    }
    return 0;
}
