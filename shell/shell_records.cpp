// The shell's menus for the map view, the tool bar and the list, and the list's queries.
#include "shell_records.h"

namespace orvik {
namespace {

const char* const mapViewMapLabels[] = {"Calibrate"};
const int mapViewMapCommands[] = {commandMapCalibrate};
const char* const mapViewCalibrationLabels[] = {"Edit Sample"};
const int mapViewCalibrationCommands[] = {commandEditSample};
const char* const toolBarLabels[] = {"Get Map", "Receiver\u2026", "Introduction", "Help", "Exit"};
const int toolBarCommands[] = {commandGetMap, commandReceiver, commandIntroduction, commandHelp,
                               commandExit};
const char* const listViewLabels[] = {"Jump To", "Calibrate"};
const int listViewCommands[] = {commandJumpTo, commandListCalibrate};
const char* const listTitles[] = {"Maps"};
const char* const listQueries[] = {"database:/map?select=name:string"};

} // namespace

const MenuDescription mapModeMapViewMenu{nullptr, mapViewMapLabels, mapViewMapCommands, 1};
const MenuDescription calibrationMapViewMenu{nullptr, mapViewCalibrationLabels,
                                             mapViewCalibrationCommands, 1};
const MenuDescription mapModeToolBarMenu{"Mode", toolBarLabels, toolBarCommands, 5};
const MenuDescription calibrationToolBarMenu{"Calibrate", nullptr, nullptr, 0};
const MenuDescription listViewMenu{nullptr, listViewLabels, listViewCommands, 2};
const DataSpecification listDataSpecification{1, listTitles, listQueries};

} // namespace orvik
