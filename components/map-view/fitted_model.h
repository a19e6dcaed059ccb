// The fitted picture-to-world model of a map with three or more samples or a projection, kept
// with its entry: fitted when the map arrives and again when its calibration changes, never
// while drawing.
#pragma once

#include <memory>
#include <string>

#include "georef/picture_model.h"
#include "kalmo.h"
#include "map_raster.h"

namespace tavlo {

struct ViewState;
struct MapEntry;

struct FittedModel {
    std::string projection; // the Database's for the map, empty for longitude/latitude
    std::unique_ptr<georef::PictureModel> model;
    ModelGridCache grid; // the last frame's sampling grid
    ModelFrameCopy kept; // and what it sampled
};

// The projection the Database holds for the map item, "" for none or when it cannot be asked.
// Calls the sharing interaction: not under viewLock.
std::string projectionOfMap(ViewState& state, KalmoWord item);

// Fits the entry's model for its samples as they are now, in the projection. Under viewLock
// once the entry is in the map list.
void fitModel(MapEntry& entry, std::string projection);
// The same after the map's calibration changed, in the projection it had.
void refitModel(MapEntry& entry);

// The model the map is drawn through, or null when its two samples place it as they are (or
// its samples fit no model). Under viewLock.
const georef::PictureModel* fittedModel(const MapEntry& entry);

// Lets the memory of the map's last frame go, for a map out of view. Under viewLock.
void releaseKeptFrame(MapEntry& entry);

} // namespace tavlo
