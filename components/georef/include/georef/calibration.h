// What a georeferencing source gives: picture positions tied to longitude and latitude, the
// projection the picture is drawn in, and the problem that stopped a reader.
#pragma once

#include <string>
#include <vector>

namespace georef {

// A picture position in continuous pixel coordinates, where an integer marks the top-left
// corner of a pixel (the centre of pixel (0, 0) is (0.5, 0.5)), tied to degrees.
struct Tie {
    double pictureX = 0, pictureY = 0;
    double longitude = 0, latitude = 0;
};

struct Calibration {
    std::vector<Tie> ties;
    // A PROJ definition (a "+proj=" text or an authority code); empty for a picture drawn
    // in longitude/latitude.
    std::string projection;
    std::string file; // the file it was read from
};

// Why a file gave no calibration; line 0 when no single line is to blame.
struct Problem {
    std::string file;
    int line = 0;
    std::string message;
    std::string text() const;
};

// The most samples a calibration keeps.
inline constexpr int maxTies = 30;

// A problem when a tie lies beyond ±180° longitude or ±90° latitude.
bool tiesWithinWorld(const Calibration& calibration, const std::string& file, int line,
                     Problem* problem);

} // namespace georef
