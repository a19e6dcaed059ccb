// The map-to-world model: two calibration samples tie picture pixels to world positions with a
// resolution per axis and a world top-left corner; no rotation, no mirroring.
#pragma once

#include <cstdint>

#include "navigation.h"

namespace tavlo {

struct SamplePair {
    std::int64_t mapX, mapY;     // picture pixels
    std::int64_t worldX, worldY; // world units
};

struct MapModel {
    std::int64_t resolutionX = 0; // world units per picture pixel
    std::int64_t resolutionY = 0;
    std::int64_t left = 0; // world position of the picture's top-left corner
    std::int64_t top = 0;
};

// False when the two samples share an X or a Y (no model can be made).
bool modelFromSamples(const SamplePair& a, const SamplePair& b, MapModel* model);

// The world rectangle that a picture of width x height pixels covers under the model.
WorldRect modelRectangle(const MapModel& model, std::int64_t width, std::int64_t height);

// The picture pixel under a world position; false for a resolution that is not positive.
bool pictureOfWorld(const MapModel& model, std::int64_t worldX, std::int64_t worldY,
                    std::int64_t* pictureX, std::int64_t* pictureY);

// A map pixel shown as one display pixel at 1:100000.
inline std::int64_t defaultResolution(std::int64_t degreesPerPixel) {
    return degreesPerPixel * 100000;
}

// The model as drawn with the default resolution: the same top-left corner.
MapModel defaultModel(const MapModel& calibrated, std::int64_t degreesPerPixel);

} // namespace tavlo
