// The positions a capture's sentences carry, read as plainly as possible, for checking that
// the decoder invents none: GGA, GLL and RMC under a two-letter talker, with a correct
// checksum, or (GGA and GLL) with none.
#pragma once

#include <string>
#include <vector>

struct DegreePosition {
    double latitude;  // + north
    double longitude; // + east
};

std::vector<DegreePosition> carriedPositions(const std::string& capture);
