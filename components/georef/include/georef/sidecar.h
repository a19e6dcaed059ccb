// The calibration that comes with a picture: a world file or a ".map" file beside it.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "georef/calibration.h"

namespace georef {

enum class Found { nothing, calibration, problem };

// The ".map" files of the folders one search after another has looked in, each folder listed
// once and each file's picture line read once: for many pictures in a row, as a profile's
// maps are, while the folders do not change.
class FolderListings {
public:
    struct MapNaming {
        std::string path;
        std::string picture; // the file name on its picture line, lowered
    };
    // The folder's ".map" files in name order, with the picture each names; files whose
    // picture line cannot be read are left out.
    const std::vector<MapNaming>& mapFilesOf(const std::string& folder);

private:
    std::unordered_map<std::string, std::vector<MapNaming>> folders_;
};

// A GeoTIFF's or chart's own georeferencing first; then beside the picture, a world file of the
// same base name, then a ".map" file of the same base name or one whose picture line names this
// picture. The first file found decides:
// its calibration (ties within the picture's width x height) or the problem that refused it.
// With listings, the folder is looked up there; without, it is listed for this search alone.
Found findCalibration(const std::string& picturePath, double width, double height,
                      Calibration* calibration, Problem* problem,
                      FolderListings* listings = nullptr);

} // namespace georef
