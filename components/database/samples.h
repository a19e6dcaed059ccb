// Calibration samples as the Database makes and releases them.
#pragma once

#include <cstdint>

#include "database/records.h"
#include "kalmo.h"

namespace database {

// A new calibration sample; null when memory ran out.
CalibrationSample* makeSample(std::int64_t mapX, std::int64_t mapY, std::int64_t worldX,
                              std::int64_t worldY);
// Releases every sample of the list and leaves it empty.
void releaseSampleList(List* samples);

} // namespace database
