// The fitted picture-to-world model of a map with three or more samples or a projection, kept
// with its entry and made again when its samples change.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "georef/picture_model.h"
#include "map_raster.h"

namespace tavlo {

struct ViewState;
struct MapEntry;

struct FittedModel {
    bool projectionRead = false;
    std::string projection;                   // from the calibration file beside the picture
    std::vector<georef::WorldSample> samples; // what the model was made of
    std::unique_ptr<georef::PictureModel> model;
    ModelGridCache grid; // the last frame's sampling grid
};

// The model the map is drawn through, or null when its two samples place it as they are (or
// its samples fit no model). Under viewLock.
const georef::PictureModel* fittedModel(ViewState& state, MapEntry& entry);

} // namespace tavlo
