// Reading ".map" calibration files line by line; fields are separated by commas and padded
// with spaces.
#include "georef/map_file.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include "number_text.h"

namespace georef {
namespace {

// Cuts a line at its commas and trims each piece. There is always at least one field, even for a
// blank line, so callers may take f[0] unchecked; "a,,b" gives "a", "" and "b", and a trailing
// comma gives a last empty field. The fields are views into the line and live only as long as its
// text.
std::vector<std::string_view> fieldsOf(std::string_view line) {
    std::vector<std::string_view> fields;
    while (true) {
        const std::size_t comma = line.find(',');
        fields.push_back(trimmed(line.substr(0, comma)));
        if (comma == std::string_view::npos) break;
        line.remove_prefix(comma + 1);
    }
    return fields;
}

// Lowers ASCII letters only and leaves other bytes alone, so keys compare the same in any locale.
std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return out;
}

// A field past the end of the line reads as blank, so short lines and lines padded with commas are
// treated alike.
std::string_view field(const std::vector<std::string_view>& fields, std::size_t i) {
    return i < fields.size() ? fields[i] : std::string_view();
}

// The place and the outlet for errors. readMapFile advances line, counted from 1, and fail stamps
// its current value on the problem.
struct Reader {
    const std::string& file;
    Problem* problem;
    int line = 0;

    // Returns false so that a caller can report and leave in one statement.
    bool fail(std::string message) {
        *problem = Problem{file, line, std::move(message)};
        return false;
    }
    // A number field; blank gives fallback when allowed.
    bool number(std::string_view text, const char* what, double* value, bool blankAllowed,
                double fallback = 0) {
        if (text.empty() && blankAllowed) {
            *value = fallback;
            return true;
        }
        // parseNumber writes only on success, so a refused field leaves *value as it was. The
        // message quotes at most 30 bytes of it.
        if (!parseNumber(text, value))
            return fail(std::string(what) + " \"" + std::string(text.substr(0, 30)) +
                        "\" is not a number");
        return true;
    }
};

// Parameter i comes from field i + 1 of the "Projection Setup" line. The given flags tell a blank
// from a written 0, which matters for the scale: blank means 1.
struct Setup {
    double values[8] = {}; // latitude of origin, central meridian, scale, false E, false N,
                           // first and second standard parallels, height
    bool given[8] = {};
};

// The projection's name waits here with its line until the whole file is read, because the
// parameters and the UTM zone come from other lines.
struct PendingProjection {
    std::string name;
    int line = 0;
};

// Builds the PROJ text from what the whole file gave, so it runs after the last line. Names match
// in any case; an unknown one is refused rather than approximated.
bool projectionText(Reader& r, const PendingProjection& p, const Setup& setup,
                    const std::string& utmZone, bool utmSouth, std::string* text) {
    const std::string name = lowered(p.name);
    const auto value = [&](int i, double fallback) {
        return setup.given[i] ? setup.values[i] : fallback;
    };
    const auto num = [](double v) {
        char buffer[40];
        std::snprintf(buffer, sizeof buffer, "%.12g", v);
        return std::string(buffer);
    };
    // Errors from here on belong to the "Map Projection" line, not to the last line read.
    r.line = p.line;
    if (name.empty() || name == "latitude/longitude") {
        // An empty definition marks a picture drawn in longitude/latitude.
        text->clear();
    } else if (name == "mercator") {
        *text = "+proj=merc +lon_0=" + num(value(1, 0)) + " +k_0=" + num(value(2, 1)) +
                " +x_0=" + num(value(3, 0)) + " +y_0=" + num(value(4, 0)) + " +datum=WGS84";
    } else if (name == "transverse mercator") {
        *text = "+proj=tmerc +lat_0=" + num(value(0, 0)) + " +lon_0=" + num(value(1, 0)) +
                " +k_0=" + num(value(2, 1)) + " +x_0=" + num(value(3, 0)) +
                " +y_0=" + num(value(4, 0)) + " +datum=WGS84";
    } else if (name == "(utm) universal transverse mercator") {
        // UTM takes its zone and hemisphere from the points and ignores the setup parameters. When
        // no point gave a zone the text is empty, which parseNumber refuses.
        double zone = 0;
        if (!parseNumber(utmZone, &zone) || zone < 1 || zone > 60 || zone != std::floor(zone))
            return r.fail("the points give no UTM zone (1 to 60)");
        *text = "+proj=utm +zone=" + num(zone) + (utmSouth ? " +south" : "") + " +datum=WGS84";
    } else if (name == "lambert conformal conic") {
        // The standard parallels have no sensible default, so the fallback 0 passed for them below
        // is never used.
        if (!setup.given[5] || !setup.given[6])
            return r.fail("the Lambert projection needs both standard parallels");
        *text = "+proj=lcc +lat_0=" + num(value(0, 0)) + " +lon_0=" + num(value(1, 0)) +
                " +lat_1=" + num(value(5, 0)) + " +lat_2=" + num(value(6, 0)) +
                " +x_0=" + num(value(3, 0)) + " +y_0=" + num(value(4, 0)) + " +datum=WGS84";
    } else {
        return r.fail("the projection \"" + p.name + "\" is not supported");
    }
    return true;
}

// "PointNN,xy,x,y,in,deg,latDeg,latMin,N|S,lonDeg,lonMin,E|W,grid,zone,east,north,N|S".
bool readPoint(Reader& r, const std::vector<std::string_view>& f, std::vector<Tie>* ties,
               std::string* zone, bool* south) {
    // Still a success: the line adds no tie, though the caller has already counted it towards the
    // 30.
    if (field(f, 2).empty() && field(f, 3).empty()) return true; // an unused point
    Tie tie;
    if (!r.number(field(f, 2), "the pixel x", &tie.pictureX, false) ||
        !r.number(field(f, 3), "the pixel y", &tie.pictureY, false))
        return false;
    if (tie.pictureX < 0 || tie.pictureY < 0 || tie.pictureX > 1e6 || tie.pictureY > 1e6)
        return r.fail("the pixel lies outside any picture");
    // Only when both are blank; a single blank one fails below as not a number.
    if (field(f, 6).empty() && field(f, 9).empty())
        return r.fail("the point has no latitude and longitude (grid-only points are not read)");
    double latDeg = 0, latMin = 0, lonDeg = 0, lonMin = 0;
    if (!r.number(field(f, 6), "the latitude degrees", &latDeg, false) ||
        !r.number(field(f, 7), "the latitude minutes", &latMin, true) ||
        !r.number(field(f, 9), "the longitude degrees", &lonDeg, false) ||
        !r.number(field(f, 10), "the longitude minutes", &lonMin, true))
        return false;
    // The sign comes from the hemisphere letter alone, so a negative figure is refused instead of
    // being flipped twice.
    if (latDeg < 0 || latMin < 0 || latMin >= 60 || lonDeg < 0 || lonMin < 0 || lonMin >= 60)
        return r.fail("degrees and minutes must not be negative, minutes below 60");
    const std::string ns = lowered(field(f, 8)), ew = lowered(field(f, 11));
    if ((ns != "n" && ns != "s") || (ew != "e" && ew != "w"))
        return r.fail("the hemisphere letters must be N or S and E or W");
    // 47 degrees 30 minutes S gives (47 + 30 / 60) * -1 = -47.5.
    tie.latitude = (latDeg + latMin / 60) * (ns == "s" ? -1 : 1);
    tie.longitude = (lonDeg + lonMin / 60) * (ew == "w" ? -1 : 1);
    // Checked after the minutes are added, which catches 90 degrees 30 minutes.
    if (tie.latitude > 90 || tie.longitude > 180 || tie.latitude < -90 || tie.longitude < -180)
        return r.fail("the position lies beyond ±90° latitude or ±180° longitude");
    // The first point that names a zone settles it for the file, and the hemisphere follows that
    // point's latitude, not the grid letter at the line's end. Latitude 0 counts as north.
    if (!field(f, 13).empty() && zone->empty()) {
        *zone = std::string(field(f, 13));
        *south = tie.latitude < 0;
    }
    ties->push_back(tie);
    return true;
}

// "Point01" to "Point30", and any other number, which the count then refuses.
bool isPointKey(const std::string& key) {
    // "point" and one to three digits; the key must already be lowered.
    if (key.size() < 6 || key.size() > 8 || key.compare(0, 5, "point") != 0) return false;
    for (std::size_t i = 5; i < key.size(); ++i)
        if (key[i] < '0' || key[i] > '9') return false;
    return true;
}

} // namespace

// Both separators count on every platform, so "C:\maps\a.png" gives "a.png". A name ending in a
// separator gives an empty view.
std::string_view pictureFileName(std::string_view name) {
    const std::size_t cut = name.find_last_of("/\\");
    return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

bool readMapFile(std::string_view text, const std::string& file, MapFile* map, Problem* problem) {
    Reader r{file, problem};
    MapFile result;
    PendingProjection projection;
    bool projectionSeen = false;
    Setup setup;
    std::string zone;
    bool south = false;
    int points = 0;
    std::map<int, Tie> corners; // MMPXY and MMPLL by their number
    std::map<int, int> cornerParts;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++r.line;
        if (r.line == 1) {
            if (line.find("Map Data File") == std::string_view::npos)
                return r.fail("not a calibration file (the first line names no map data file)");
            continue;
        }
        // Taken whole, before the line is split, since a file name may contain commas.
        if (r.line == 3) {
            result.pictureName = std::string(line);
            continue;
        }
        const std::vector<std::string_view> f = fieldsOf(line);
        const std::string key = lowered(f[0]);
        if (r.line == 5) {
            const std::string datum = lowered(f[0]);
            if (datum != "wgs 84" && datum != "wgs84")
                return r.fail("the datum \"" + std::string(f[0]) +
                              "\" is not supported (only WGS 84 is)");
        } else if (key == "map projection") {
            projection = PendingProjection{std::string(field(f, 1)), r.line};
            projectionSeen = true;
        } else if (isPointKey(key)) {
            // Counts point lines, unused ones included, not ties.
            if (++points > maxTies) return r.fail("more than 30 points");
            if (!readPoint(r, f, &result.calibration.ties, &zone, &south)) return false;
        } else if (key == "projection setup") {
            // Blank fields are skipped, so their given flag stays false and projectionText puts in
            // its defaults.
            for (int i = 0; i < 8; ++i) {
                const std::string_view v = field(f, i + 1);
                if (v.empty()) continue;
                if (!r.number(v, "a projection parameter", &setup.values[i], false)) return false;
                setup.given[i] = true;
            }
        } else if (key == "mmpxy" || key == "mmpll") {
            double n = 0, first = 0, second = 0;
            if (!r.number(field(f, 1), "the corner number", &n, false) ||
                !r.number(field(f, 2), "a corner value", &first, false) ||
                !r.number(field(f, 3), "a corner value", &second, false))
                return false;
            if (n < 1 || n > 4 || n != std::floor(n)) return r.fail("corners are numbered 1 to 4");
            // The two lines of a corner may come in either order: whichever is first creates the
            // entry, the other completes it. cornerParts records bit 1 for the pixel and bit 2 for
            // the position.
            Tie& tie = corners[static_cast<int>(n)];
            if (key == "mmpxy") {
                tie.pictureX = first;
                tie.pictureY = second;
                cornerParts[static_cast<int>(n)] |= 1;
            } else {
                // Longitude comes first here, unlike on the point lines.
                tie.longitude = first;
                tie.latitude = second;
                cornerParts[static_cast<int>(n)] |= 2;
                if (std::fabs(first) > 180 || std::fabs(second) > 90)
                    return r.fail("the corner lies beyond ±90° latitude or ±180° longitude");
            }
        }
    }
    // From here the reader's line is the last one of the file, and that is the line these messages
    // name.
    if (r.line < 5) return r.fail("the file ends before its datum line");
    if (!projectionSeen) return r.fail("the file has no \"Map Projection\" line");
    // Without two points, the corners are the calibration.
    if (result.calibration.ties.size() < 2) {
        // A lone point is dropped rather than mixed with the corners. A zone it gave is kept and
        // still serves a UTM projection.
        result.calibration.ties.clear();
        // Only corners with both halves (1 | 2 = 3) count; the map yields them in order of their
        // number.
        for (const auto& [number, tie] : corners)
            if (cornerParts[number] == 3) result.calibration.ties.push_back(tie);
    }
    if (result.calibration.ties.size() < 2)
        return r.fail("fewer than two points tie the picture to positions");
    if (!projectionText(r, projection, setup, zone, south, &result.calibration.projection))
        return false;
    *map = std::move(result);
    return true;
}

} // namespace georef
