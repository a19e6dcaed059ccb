// Calibration samples: two points, a picture pixel and its world position.
#include <cstdlib>

#include "samples.h"

namespace database {

// Returns a zeroed block from calloc that the caller owns. It pairs with the std::free in
// releaseSampleList, so a sample made any other way than by the malloc family must not enter such
// a list.
CalibrationSample* makeSample(std::int64_t mapX, std::int64_t mapY, std::int64_t worldX,
                              std::int64_t worldY) {
    auto* sample = static_cast<CalibrationSample*>(std::calloc(1, sizeof(CalibrationSample)));
    if (sample == nullptr) return nullptr;
    geometryInitObject(&sample->mapPoint.header, geometryKindPoint, geometryTypeMap);
    geometryInitObject(&sample->worldPoint.header, geometryKindPoint, geometryTypeWorld);
    geometrySetScalar(&sample->mapPoint.header, 0, mapX);
    geometrySetScalar(&sample->mapPoint.header, 1, mapY);
    geometrySetScalar(&sample->worldPoint.header, 0, worldX);
    geometrySetScalar(&sample->worldPoint.header, 1, worldY);
    return sample;
}

void releaseSampleList(List* samples) {
    while (!listIsEmpty(samples)) {
        // The list holds bare pointers, so the sample is read and freed before listRemove drops
        // the only reference to it.
        std::free(
            reinterpret_cast<CalibrationSample*>(listAt(samples, listCreateIndex(samples, 1))));
        listRemove(samples, 1);
    }
}

} // namespace database
