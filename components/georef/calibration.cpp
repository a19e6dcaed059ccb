// Problems as users read them, and the world's bounds on ties.
#include "georef/calibration.h"

#include <cmath>

namespace georef {

std::string Problem::text() const {
    if (line > 0) return file + ", line " + std::to_string(line) + ": " + message;
    return file + ": " + message;
}

bool tiesWithinWorld(const Calibration& calibration, const std::string& file, int line,
                     Problem* problem) {
    // A corner computed from rounded figures may miss the bound by a hair.
    constexpr double slack = 1e-9;
    for (const Tie& tie : calibration.ties) {
        const char* beyond = nullptr;
        if (!(std::fabs(tie.longitude) <= 180 + slack)) beyond = "180° longitude";
        else if (!(std::fabs(tie.latitude) <= 90 + slack)) beyond = "90° latitude";
        if (beyond != nullptr) {
            *problem =
                Problem{file, line,
                        std::string("the calibration puts part of the picture beyond ") + beyond};
            return false;
        }
    }
    return true;
}

} // namespace georef
