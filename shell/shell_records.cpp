// The shell's menus for the map view, the tool bar and the list, and the list's queries.
#include "shell_records.h"

namespace orvik {
namespace {

// Menus are plain parallel arrays: the label and the command at the same index belong together,
// and a MenuDescription at the end ties both arrays to a count written by hand. An added entry
// therefore needs its label, its command and its count changed together. The descriptions point
// into these arrays, whose static storage keeps the pointers good for the life of the process.
const char* const mapViewMapLabels[] = {"Calibrate"};
const int mapViewMapCommands[] = {commandMapCalibrate};
// The recording switch shows its state as a check mark before its label.
const char* const mapViewAnywhereLabels[] = {"\u2713 Record Track", "Mark Position"};
// Shares its command array with the labels above, so both label arrays must keep the same order
// and length.
const char* const mapViewAnywhereLabelsNotRecording[] = {"Record Track", "Mark Position"};
const int mapViewAnywhereCommands[] = {commandRecordTrack, commandMarkPosition};
const char* const mapViewCalibrationLabels[] = {"Edit Sample"};
const int mapViewCalibrationCommands[] = {commandEditSample};
const char* const toolBarLabels[] = {"Get Map",
                                     "Receiver\u2026",
                                     "Get Track / Waypoints\u2026",
                                     "Export Track / Waypoints\u2026",
                                     "Waypoints\u2026",
                                     "Introduction",
                                     "Help",
                                     "Exit"};
// Index 1 pairs "Receiver…" with commandReceiver; moving an entry in one of the arrays alone would
// make a label run another command.
const int toolBarCommands[] = {commandGetMap,      commandReceiver,  commandGetTrack,
                               commandExportTrack, commandWaypoints, commandIntroduction,
                               commandHelp,        commandExit};
const char* const listViewLabels[] = {"Jump To", "Calibrate"};
const int listViewCommands[] = {commandJumpTo, commandListCalibrate};
const char* const gpxRowLabels[] = {"Jump To", "Export\u2026", "Rename\u2026"};
const int gpxRowCommands[] = {commandGpxJumpTo, commandGpxExport, commandGpxRename};
const char* const listTitles[] = {"Maps"};
const char* const listQueries[] = {"database:/map?select=name:string"};

} // namespace

const MenuDescription mapModeMapViewMenu{nullptr, mapViewMapLabels, mapViewMapCommands, 1};
const MenuDescription mapModeAnywhereMenu{nullptr, mapViewAnywhereLabels, mapViewAnywhereCommands,
                                          2};
const MenuDescription mapModeAnywhereMenuNotRecording{nullptr, mapViewAnywhereLabelsNotRecording,
                                                      mapViewAnywhereCommands, 2};
const MenuDescription calibrationMapViewMenu{nullptr, mapViewCalibrationLabels,
                                             mapViewCalibrationCommands, 1};
const MenuDescription mapModeToolBarMenu{"Mode", toolBarLabels, toolBarCommands, 8};
// A title without entries: the count of 0 is what keeps a reader from following the null arrays.
const MenuDescription calibrationToolBarMenu{"Calibrate", nullptr, nullptr, 0};
const MenuDescription listViewMenu{nullptr, listViewLabels, listViewCommands, 2};
// The leading 1 counts the title and query pairs, so another column needs an entry in both arrays
// and a higher count.
const DataSpecification listDataSpecification{1, listTitles, listQueries};
const MenuDescription gpxRowMenu{nullptr, gpxRowLabels, gpxRowCommands, 3};
const char gpxRowQuery[] = "database:/gpx?select=name:string";

} // namespace orvik
