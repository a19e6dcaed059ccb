// The calibration that comes with a picture: a world file or a ".map" file beside it.
#pragma once

#include <string>

#include "georef/calibration.h"

namespace georef {

enum class Found { nothing, calibration, problem };

// A GeoTIFF's or chart's own georeferencing first; then beside the picture, a world file of the
// same base name, then a ".map" file of the same base name or one whose picture line names this
// picture. The first file found decides:
// its calibration (ties within the picture's width x height) or the problem that refused it.
Found findCalibration(const std::string& picturePath, double width, double height,
                      Calibration* calibration, Problem* problem);

} // namespace georef
