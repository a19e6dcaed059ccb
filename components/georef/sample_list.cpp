// Between the Database's sample records and the model's samples.
#include "georef/sample_list.h"

#include <cmath>

namespace georef {

// Turns stored sample records into picture and world positions for the model, skipping null
// entries, and turns a tie back into whole numbers for storing.
std::vector<WorldSample> worldSamplesOf(List* samples) {
    std::vector<WorldSample> out;
    if (samples == nullptr) return out;
    for (ListIndex i = listCreateIndex(samples, 1); i != nullptr; listIndexInc(&i)) {
        const auto* s = reinterpret_cast<const CalibrationSample*>(listAt(samples, i));
        if (s == nullptr) continue;
        out.push_back(WorldSample{static_cast<double>(geometryGetScalar(&s->mapPoint.header, 0)),
                                  static_cast<double>(geometryGetScalar(&s->mapPoint.header, 1)),
                                  geometryGetScalar(&s->worldPoint.header, 0),
                                  geometryGetScalar(&s->worldPoint.header, 1)});
    }
    return out;
}

void sampleOfTie(const Tie& tie, std::int64_t* mapX, std::int64_t* mapY, std::int64_t* worldX,
                 std::int64_t* worldY) {
    *mapX = std::llround(tie.pictureX);
    *mapY = std::llround(tie.pictureY);
    *worldX = std::llround(tie.longitude * worldUnitsPerDegree);
    *worldY = std::llround(-tie.latitude * worldUnitsPerDegree);
}

} // namespace georef
