// The command identifiers of the shell's menus: the tool bar sends them back with a menu
// command event, the list view and the map view with an item command event.
#pragma once

namespace orvik {

enum MenuCommand : int {
    commandGetMap = 2000,
    commandExit = 2002,
    commandIntroduction = 2003,
    commandHelp = 2004,
    commandJumpTo = 2100,
    commandListCalibrate = 2101,
    commandMapCalibrate = 2201,
    commandEditSample = 2213,
};

} // namespace orvik
