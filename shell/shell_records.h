// The shell's own records and constant data; the records it exchanges with the components
// are the shared ones (orvik/records.h) and the Database's load-map request.
#pragma once

#include "database/records.h"
#include "kalmo.h"
#include "orvik/commands.h"
#include "orvik/records.h"

namespace orvik {

// The calibration mode's enter argument.
struct CalibrationArgument {
    KalmoWord byItem;
    KalmoWord mapOrUrl; // the item handle, or the map's URL text
};

// The main window's own command identifiers: the title area's OK button and the keyboard's
// accelerators. The menus' identifiers are shared with the plug-ins (orvik/commands.h).
enum WindowCommand : int {
    commandTitleOk = 1,
    commandQuit = 100,
    commandMarkPositionKey = 101, // Ctrl+M
    commandGetMapKey = 102,
    commandZoomInKey = 103,
    commandZoomOutKey = 104,
    commandLeaveKey = 105,
};

// A notch of the wheel in the wheel message's units.
inline constexpr int wheelNotch = 120;

// The constant data the modes hand out.
extern const MenuDescription mapModeMapViewMenu;
// The map mode's entries for the pressed point, with or without a map there.
extern const MenuDescription mapModeAnywhereMenu; // while recording
extern const MenuDescription mapModeAnywhereMenuNotRecording;
extern const MenuDescription calibrationMapViewMenu;
extern const MenuDescription mapModeToolBarMenu;
extern const MenuDescription calibrationToolBarMenu;
extern const MenuDescription listViewMenu;
extern const DataSpecification listDataSpecification;
// The list's rows after the maps: the waypoints and the opened GPX files, with their menu.
extern const MenuDescription gpxRowMenu;
extern const char gpxRowQuery[];

} // namespace orvik
