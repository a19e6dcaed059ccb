// The records the shell hands to components as configuration values or event payloads.
#pragma once

#include "kalmo.h"

namespace orvik {

// "tavloMenu", "dovraMenu", "quillanMenu": four words.
struct MenuDescription {
    const char* title;
    const char* const* labels;
    const int* commands;
    KalmoWord count;
};

// "quillanDataSpec": three words.
struct DataSpecification {
    KalmoWord count;
    const char* const* titles;
    const char* const* queries;
};

// "dovraScale": only the second int, the denominator N of 1:N, is read and written.
struct ScaleRecord {
    int values[4];
};

// Event 11: a child window's notification, answered through the signal.
struct NotificationRequest {
    KalmoWord message;
    KalmoWord first;
    KalmoWord second;
    KalmoWord result;
    KalmoSyncSignal* signal;
};

// Event 19: the Database loads the map and answers through the signal.
struct MapLoadRequest {
    const char* kind; // "map"
    const char* source;
    KalmoSyncSignal* signal;
    KalmoWord result;
};

// Event 14 from the list view and the map view: the map's item handle and the command; the
// map view's record carries further words.
struct ItemCommand {
    KalmoWord item;
    KalmoWord command;
};

// The calibration mode's enter argument.
struct CalibrationArgument {
    KalmoWord byItem;
    KalmoWord mapOrUrl; // the item handle, or the map's URL text
};

// Command identifiers.
enum Command : int {
    commandTitleOk = 1,
    commandQuit = 100,
    commandGetMap = 2000,
    commandExit = 2002,
    commandIntroduction = 2003,
    commandHelp = 2004,
    commandJumpTo = 2100,
    commandListCalibrate = 2101,
    commandMapCalibrate = 2201,
    commandEditSample = 2213,
};

// The constant data the modes hand out.
extern const MenuDescription mapModeMapViewMenu;
extern const MenuDescription calibrationMapViewMenu;
extern const MenuDescription mapModeToolBarMenu;
extern const MenuDescription calibrationToolBarMenu;
extern const MenuDescription listViewMenu;
extern const DataSpecification listDataSpecification;

} // namespace orvik
