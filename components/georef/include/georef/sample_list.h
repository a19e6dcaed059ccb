// A map record's calibration samples as the model takes them, and ties made into samples.
#pragma once

#include <vector>

#include "database/records.h"
#include "georef/calibration.h"
#include "georef/picture_model.h"

namespace georef {

std::vector<WorldSample> worldSamplesOf(List* samples);

// A tie's world position in world units, rounded; its pixel rounded to the nearest integer.
void sampleOfTie(const Tie& tie, std::int64_t* mapX, std::int64_t* mapY, std::int64_t* worldX,
                 std::int64_t* worldY);

} // namespace georef
