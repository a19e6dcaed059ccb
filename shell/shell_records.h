// The shell's own records and constant data; the records it exchanges with the components
// are the shared ones (orvik/records.h) and the Database's load-map request.
#pragma once

#include "database/records.h"
#include "kalmo.h"
#include "orvik/records.h"

namespace orvik {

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
