// Reading and writing the window's profile section, every value checked against its range.
#include "placement_text.h"

#include "section_lines.h"

#include <cstdlib>
#include <cstring>

namespace orvik {
namespace {

constexpr int largestCoordinate = 32767;
constexpr int smallestWindow = 200;

struct PlacementKey {
    const char* name;
    int low, high;
};

// The position in this table is the PlacementItem value and also the index into PlacementValues,
// so the rows must follow the enum's order.
constexpr PlacementKey placementKeys[placementItemCount] = {
    {"windowLeft", -largestCoordinate, largestCoordinate},
    {"windowTop", -largestCoordinate, largestCoordinate},
    {"windowWidth", smallestWindow, largestCoordinate},
    {"windowHeight", smallestWindow, largestCoordinate},
    {"windowMaximised", 0, 1},
    {"mapsListWidth", smallestMapsList, largestCoordinate},
};

// A whole decimal number within the bounds, the whole text; false for anything else.
bool readNumber(const std::string& text, int low, int high, int* value) {
    // Seven characters hold every value in range, the longest being "-32767", and keep strtol far
    // from overflow.
    if (text.empty() || text.size() > 7) return false;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // Trailing text is refused, so "300px" does not read as 300.
    if (end == nullptr || *end != '\0' || v < low || v > high) return false;
    *value = static_cast<int>(v);
    return true;
}

} // namespace

// The lower bound is applied last and wins in a narrow window: a chosen 300 in a client width of
// 500 gives 250, but in 100 it gives 80, not 50.
int shownMapsListWidth(int chosenWidth, int clientWidth) {
    int width = chosenWidth;
    if (width > clientWidth / 2) width = clientWidth / 2;
    if (width < smallestMapsList) width = smallestMapsList;
    return width;
}

int placementLow(int item) { return placementKeys[item].low; }
int placementHigh(int item) { return placementKeys[item].high; }

PlacementValues readPlacementText(const char* text) {
    PlacementValues values;
    if (text == nullptr) return values;
    forEachSectionLine(text, [&](const std::string& line) {
        const size_t equals = line.find('=');
        if (equals == std::string::npos) return;
        const std::string key = line.substr(0, equals);
        for (int i = 0; i < placementItemCount; ++i) {
            if (key != placementKeys[i].name) continue;
            int value = 0;
            const bool read = readNumber(line.substr(equals + 1), placementKeys[i].low,
                                         placementKeys[i].high, &value);
            // When a key is repeated its last line decides, even a bad one: "windowWidth=900"
            // followed by "windowWidth=50" leaves the width unseen with value 0.
            values.seen[i] = read;
            values.value[i] = read ? value : 0;
        }
    });
    return values;
}

// An unseen item is written with the value it holds, normally 0. For the widths and the height 0
// is below the range, so they read back as unseen.
std::string placementText(const PlacementValues& values) {
    std::string out;
    for (int i = 0; i < placementItemCount; ++i)
        out += std::string(placementKeys[i].name) + "=" + std::to_string(values.value[i]) + "\n";
    return out;
}

} // namespace orvik
