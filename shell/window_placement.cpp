// The main window's place, size and maximised state, and the Maps list's width: kept in the
// profile's "orvikWindow" section, which a profile without it simply lacks.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "shell.h"

namespace orvik {
namespace {

constexpr int smallestWindow = 200;
constexpr int largestCoordinate = 32767;

struct PlacementKey {
    const char* name;
    int low, high;
};

enum PlacementItem : int { itemLeft, itemTop, itemWidth, itemHeight, itemMaximised, itemListWidth };

constexpr PlacementKey placementKeys[] = {
    {"windowLeft", -largestCoordinate, largestCoordinate},
    {"windowTop", -largestCoordinate, largestCoordinate},
    {"windowWidth", smallestWindow, largestCoordinate},
    {"windowHeight", smallestWindow, largestCoordinate},
    {"windowMaximised", 0, 1},
    {"mapsListWidth", smallestMapsList, largestCoordinate},
};
constexpr int placementCount = sizeof placementKeys / sizeof placementKeys[0];

// A whole decimal number within the bounds, the whole text; false for anything else.
bool readNumber(const std::string& text, int low, int high, int* value) {
    if (text.empty() || text.size() > 7) return false;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (end == nullptr || *end != '\0' || v < low || v > high) return false;
    *value = static_cast<int>(v);
    return true;
}

int savePlacement(Performer*, char** text) {
    if (text == nullptr) return kalmoInvalid;
    ShellState& s = shell();
    PlatformRect normal{};
    int maximised = 0;
    if (s.window == nullptr || !windowGetPlacement(s.window, &normal, &maximised)) {
        *text = nullptr;
        return kalmoOk;
    }
    const int values[placementCount] = {
        normal.left, normal.top,     normal.right - normal.left, normal.bottom - normal.top,
        maximised,   s.mapsListWidth};
    std::string out;
    for (int i = 0; i < placementCount; ++i)
        out += std::string(placementKeys[i].name) + "=" + std::to_string(values[i]) + "\n";
    *text = strdup(out.c_str());
    return *text != nullptr ? kalmoOk : kalmoFailed;
}

// A section with a value out of its range, or with the window's rectangle incomplete, moves
// nothing: the window stays where the window system put it.
int restorePlacement(Performer*, const char* text) {
    if (text == nullptr) return kalmoOk;
    int values[placementCount] = {};
    bool seen[placementCount] = {};
    const char* at = text;
    while (*at != '\0') {
        const char* end = std::strchr(at, '\n');
        std::string line = end != nullptr ? std::string(at, end) : std::string(at);
        at = end != nullptr ? end + 1 : at + line.size();
        while (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = line.substr(0, equals);
        for (int i = 0; i < placementCount; ++i) {
            if (key != placementKeys[i].name) continue;
            seen[i] = readNumber(line.substr(equals + 1), placementKeys[i].low,
                                 placementKeys[i].high, &values[i]);
        }
    }
    ShellState& s = shell();
    s.placementKept = true;
    if (seen[itemListWidth]) s.mapsListWidth = values[itemListWidth];
    if (s.window != nullptr && seen[itemLeft] && seen[itemTop] && seen[itemWidth] &&
        seen[itemHeight]) {
        windowMove(s.window, values[itemLeft], values[itemTop], values[itemWidth],
                   values[itemHeight]);
        if (seen[itemMaximised] && values[itemMaximised] != 0) windowSetMaximised(s.window, 1);
    }
    placeMapsList();
    return kalmoOk;
}

// Whether the user has sized or maximised the window or sized the list. Where the window sits
// is no sign: window systems shift a new window by their frame on their own.
bool placementChanged() {
    ShellState& s = shell();
    PlatformRect normal{};
    int maximised = 0;
    if (s.window == nullptr || !windowGetPlacement(s.window, &normal, &maximised)) return false;
    const PlatformRect& first = s.firstPlacement;
    return maximised != 0 || s.mapsListWidth != defaultMapsListWidth ||
           normal.right - normal.left != first.right - first.left ||
           normal.bottom - normal.top != first.bottom - first.top;
}

} // namespace

void notePlacementAtStart() {
    ShellState& s = shell();
    int maximised = 0;
    if (s.window != nullptr) windowGetPlacement(s.window, &s.firstPlacement, &maximised);
}

bool placementToBeSaved() {
    const ShellState& s = shell();
    return s.placementKept || placementChanged();
}

PersistenceParticipantTable& placementParticipant() {
    static PersistenceParticipantTable table{&savePlacement, &restorePlacement};
    return table;
}

void placeMapsList() {
    ShellState& s = shell();
    if (s.window == nullptr || s.components[componentListView] == nullptr) return;
    PlatformRect client{};
    windowGetClientRect(s.window, &client);
    const int clientWidth = client.right - client.left;
    // The map stays usable beside a list that was made wide on a larger screen.
    int width = s.mapsListWidth;
    if (width > clientWidth / 2) width = clientWidth / 2;
    if (width < smallestMapsList) width = smallestMapsList;
    // The list keeps the addresses, so the records live as long as the program.
    static GeometryPointRecord position{}, size{};
    geometryInitObject(&position.header, geometryKindPoint, geometryTypeScreen);
    geometrySetScalar(&position.header, 0, client.right - width);
    geometrySetScalar(&position.header, 1, client.top);
    geometryInitObject(&size.header, geometryKindSize, geometryTypeScreen);
    geometrySetScalar(&size.header, 0, width);
    geometrySetScalar(&size.header, 1, mapsListHeight);
    putConfig(componentListView, config::viewerPosition, reinterpret_cast<KalmoWord>(&position));
    putConfig(componentListView, config::viewerSize, reinterpret_cast<KalmoWord>(&size));
}

} // namespace orvik
