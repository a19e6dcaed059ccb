// Reading world files: the numbers strictly, each on its own line, so that a file written with
// a decimal comma or cut short is refused instead of misplacing the map.
#include "georef/world_file.h"

#include <cmath>

#include "number_text.h"

namespace georef {

// Turns the text of a world file into a calibration in steps the caller joins. worldFileCandidates
// lists the names to try beside a picture, readWorldFile parses one file's text into an affine
// model from picture to map, and calibrationOfModel applies that model to the picture's corners to
// get ties. The functions work on strings and numbers alone and share no state. On a refusal the
// problem is filled in and the caller's model is left untouched.
std::vector<std::string> worldFileCandidates(const std::string& picturePath) {
    static const char* const extensions[] = {".wld", ".jgw", ".jpgw", ".pgw", ".pngw",
                                             ".gfw", ".bpw", ".tfw",  ".tifw"};
    const std::size_t slash = picturePath.rfind('/');
    const std::size_t dot = picturePath.rfind('.');
    // A dot counts only after the last slash, so "/maps/a.b/sea" keeps its full path as the base.
    const std::string base = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                                 ? picturePath.substr(0, dot)
                                 : picturePath;
    std::vector<std::string> names;
    for (const char* extension : extensions) {
        std::string upper = extension;
        for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        // The order is part of the result: ".wld" leads, and each lower-case name stands directly
        // before its upper-case twin.
        names.push_back(base + extension);
        names.push_back(base + upper);
    }
    return names;
}

bool readWorldFile(std::string_view text, const std::string& file, Affine* model,
                   Problem* problem) {
    double values[6] = {};
    int count = 0;
    int lineNumber = 0;
    // Kept apart from lineNumber so that blank lines at the end do not push the fault of a short
    // file further down.
    int lastNumberLine = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Blank lines are counted before they are skipped, so the number reported is the one an
        // editor shows.
        ++lineNumber;
        if (line.empty()) continue;
        // Tested only after blank lines are passed over, so a file may end in empty lines but not
        // in a seventh number.
        if (count == 6) {
            *problem = Problem{file, lineNumber, "more than six numbers"};
            return false;
        }
        if (!parseNumber(line, &values[count])) {
            *problem = Problem{file, lineNumber,
                               "\"" + std::string(line.substr(0, 40)) + "\" is not a number"};
            return false;
        }
        ++count;
        lastNumberLine = lineNumber;
    }
    if (count < 6) {
        *problem = Problem{file, lastNumberLine + 1,
                           "six numbers are needed, the file has " + std::to_string(count)};
        return false;
    }
    Affine m;
    // The file's order is a, d, b, e, c, f: the two rotation terms come second and third, with the
    // y term first.
    m.a = values[0];
    m.d = values[1];
    m.b = values[2];
    m.e = values[3];
    // The file gives the centre of pixel (0, 0); the model starts at its top-left corner.
    m.c = values[4] - 0.5 * m.a - 0.5 * m.b;
    // For a pixel height of -0.25 and a centre at 89.875 the top edge is 89.875 + 0.125 = 90.
    m.f = values[5] - 0.5 * m.d - 0.5 * m.e;
    Affine inverse;
    if (values[0] == 0 || values[3] == 0) {
        *problem = Problem{file, values[0] == 0 ? 1 : 4, "the pixel size is zero"};
        return false;
    }
    // The inverse is not used further; the call only shows that the model has one. A model without
    // it would put the whole picture on a line or a point.
    if (!invertAffine(m, &inverse)) {
        *problem = Problem{file, 2, "the rotation terms fold the picture onto a line"};
        return false;
    }
    *model = m;
    return true;
}

Calibration calibrationOfModel(const Affine& model, double width, double height) {
    Calibration calibration;
    const double corners[4][2] = {{0, 0}, {width, 0}, {0, height}, {width, height}};
    // North up, east to the right: two opposite corners say it all, as a two-point
    // calibration does.
    const bool northUp = model.b == 0 && model.d == 0 && model.a > 0 && model.e < 0;
    // North up leaves top left and bottom right, in that order. Otherwise the ties run top left,
    // top right, bottom left, bottom right, and readers of the ties by index depend on this.
    for (int i = 0; i < 4; ++i) {
        if (northUp && (i == 1 || i == 2)) continue;
        Tie tie{corners[i][0], corners[i][1], 0, 0};
        model.apply(tie.pictureX, tie.pictureY, &tie.longitude, &tie.latitude);
        calibration.ties.push_back(tie);
    }
    return calibration;
}

} // namespace georef
