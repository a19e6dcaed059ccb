// Calibration ".map" files of moving-map programs: a header, the picture's file name, the
// datum, a "Map Projection" line, up to 30 "Point" lines tying picture pixels to latitude and
// longitude, the projection's parameters, and the picture's corners ("MMPXY"/"MMPLL").
#pragma once

#include <string>
#include <string_view>

#include "georef/calibration.h"

namespace georef {

struct MapFile {
    Calibration calibration; // pixels as the file gives them: the top-left corner of a pixel
    std::string pictureName; // the third line, as written (often a path of another machine)
};

// The whole file or nothing: false with the line at fault for a missing header, a datum or
// projection it cannot take, a field that is not a number, a point out of range, more than 30
// points, or fewer than two ties in all.
bool readMapFile(std::string_view text, const std::string& file, MapFile* map, Problem* problem);

// The last path segment of a picture name, whether written with '/' or '\'.
std::string_view pictureFileName(std::string_view name);

} // namespace georef
