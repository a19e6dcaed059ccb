// The command identifiers of the shell's menus: the tool bar sends them back with a menu
// command event, the list view and the map view with an item command event.
#pragma once

namespace orvik {

enum MenuCommand : int {
    commandGetMap = 2000,        // tool bar, "Mode" menu: "Get Map"
    commandExit = 2002,          // tool bar: "Exit"
    commandIntroduction = 2003,  // tool bar: "Introduction"
    commandHelp = 2004,          // tool bar: "Help"
    commandReceiver = 2005,      // tool bar, "Mode" menu: "Receiver…"
    commandGetTrack = 2006,      // tool bar, "Mode" menu: "Get Track / Waypoints…"
    commandExportTrack = 2007,   // tool bar, "Mode" menu: "Export Track / Waypoints…"
    commandWaypoints = 2008,     // tool bar, "Mode" menu: "Waypoints…"
    commandJumpTo = 2100,        // list view: "Jump To"
    commandListCalibrate = 2101, // list view: "Calibrate"
    commandGpxJumpTo = 2102,     // list view, rows of waypoints and GPX files: "Jump To"
    commandGpxExport = 2103,     // list view, rows of waypoints and GPX files: "Export…"
    commandGpxRename = 2104,     // list view, rows of waypoints: "Rename…"
    commandMapCalibrate = 2201,  // map view in the map mode: "Calibrate"
    commandEditSample = 2213,    // map view while calibrating: "Edit Sample"
    commandRecordTrack = 2301,   // map view in the map mode: "Record Track" (a switch)
    commandMarkPosition = 2302,  // map view in the map mode and Ctrl+M: "Mark Position"
};

} // namespace orvik
