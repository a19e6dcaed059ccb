// World files: six numbers, one a line (x size of a pixel, two rotation terms, y size, and the
// position of the centre of the top-left pixel), in the picture's own coordinates.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "georef/affine_fit.h"
#include "georef/calibration.h"

namespace georef {

// The world files that may stand beside a picture, in the order they are tried: the
// picture's name with each world-file extension in place of its own, lower and upper case.
std::vector<std::string> worldFileCandidates(const std::string& picturePath);

// The six numbers of a world file as a model from corner-based picture coordinates (pixel
// (0, 0)'s top-left corner at (0, 0)). False with the file's line on any fault: fewer or more
// than six numbers, a line that is not one number, a zero pixel size or a model that folds.
bool readWorldFile(std::string_view text, const std::string& file, Affine* model, Problem* problem);

// The ties a model gives a picture of width x height pixels in longitude/latitude: its
// top-left and bottom-right corners when it is north up, else all four corners.
Calibration calibrationOfModel(const Affine& model, double width, double height);

} // namespace georef
