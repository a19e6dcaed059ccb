// The text of the profile's "orvikWindow" section: the window's rectangle and maximised state
// and the Maps list's width, one name=value line each.
#pragma once

#include <string>

namespace orvik {

// The narrowest the Maps list may be dragged or read back.
inline constexpr int smallestMapsList = 80;

// How wide the Maps list is shown in a client area so wide, for the width the user chose: at
// most half the area, so the map stays usable beside a list made wide on a larger screen, and
// never narrower than smallestMapsList. Placing the list and finding its edge both use it.
int shownMapsListWidth(int chosenWidth, int clientWidth);

enum PlacementItem : int {
    placementLeft,
    placementTop,
    placementWidth,
    placementHeight,
    placementMaximised,
    placementListWidth,
    placementItemCount,
};

struct PlacementValues {
    int value[placementItemCount] = {};
    bool seen[placementItemCount] = {}; // read, whole and within its range
};

// The bounds each value is read within.
int placementLow(int item);
int placementHigh(int item);

// Reads the lines it knows; a value that is not a whole number within its range is not seen,
// and lines it does not know are skipped.
PlacementValues readPlacementText(const char* text);

// Every value, seen or not, as the lines readPlacementText reads.
std::string placementText(const PlacementValues& values);

} // namespace orvik
