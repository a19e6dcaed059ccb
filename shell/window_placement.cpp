// The main window's place, size and maximised state, and the Maps list's width: kept in the
// profile's "orvikWindow" section, which a profile without it simply lacks.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "placement_text.h"
#include "shell.h"

namespace orvik {
namespace {

int savePlacement(Performer*, char** text) {
    if (text == nullptr) return kalmoInvalid;
    ShellState& s = shell();
    PlatformRect normal{};
    int maximised = 0;
    if (s.window == nullptr || !windowGetPlacement(s.window, &normal, &maximised)) {
        *text = nullptr;
        return kalmoOk;
    }
    PlacementValues values;
    values.value[placementLeft] = normal.left;
    values.value[placementTop] = normal.top;
    values.value[placementWidth] = normal.right - normal.left;
    values.value[placementHeight] = normal.bottom - normal.top;
    values.value[placementMaximised] = maximised;
    values.value[placementListWidth] = s.mapsListWidth;
    *text = strdup(placementText(values).c_str());
    return *text != nullptr ? kalmoOk : kalmoFailed;
}

// A section with a value out of its range, or with the window's rectangle incomplete, moves
// nothing: the window stays where the window system put it.
int restorePlacement(Performer*, const char* text) {
    if (text == nullptr) return kalmoOk;
    const PlacementValues values = readPlacementText(text);
    ShellState& s = shell();
    s.placementKept = true;
    if (values.seen[placementListWidth]) s.mapsListWidth = values.value[placementListWidth];
    const bool rectangle = values.seen[placementLeft] && values.seen[placementTop] &&
                           values.seen[placementWidth] && values.seen[placementHeight];
    if (s.window != nullptr && rectangle) {
        windowMove(s.window, values.value[placementLeft], values.value[placementTop],
                   values.value[placementWidth], values.value[placementHeight]);
        if (values.seen[placementMaximised] && values.value[placementMaximised] != 0)
            windowSetMaximised(s.window, 1);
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
    const int width = shownMapsListWidth(s.mapsListWidth, client.right - client.left);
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
