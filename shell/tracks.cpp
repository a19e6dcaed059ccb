// The shell's part in the tracks: the board the Database fills and the map view draws, the
// recording folder, the "Record Track" switch, opening GPX files and marking the position.
#include <algorithm>
#include <string>

#include "database/records.h"
#include "diagnostics.h"
#include "orvik/text.h"
#include "shell.h"
#include "shell_records.h"
#include "trail_board.h"

namespace orvik {
namespace {

// Links the trail board, the Database and the map view, which meet only through configuration
// words. At the start both components get the address of one board, and the Database also gets the
// track folder and the receiver status. Most user commands here take the same path: ask for a file
// or a point if needed, put one word to the Database, then let reportTrackProblems show what went
// wrong. Many of those words are addresses of locals, valid only until the function that put them
// returns.
const char tracksFolderName[] = "orvik-tracks";

// Made on the first call and kept until the program exits, so the address that startTracks gives
// to both components stays good while they run.
tracks::TrailBoard& board() {
    static tracks::TrailBoard theBoard;
    return theBoard;
}

// A pointer travels as a plain number and loses its type; the configuration key alone tells the
// receiver what to cast it back to.
KalmoWord word(const void* value) { return reinterpret_cast<KalmoWord>(value); }

// The switch itself is kept by the Database. Nothing here remembers it, so each call asks anew.
bool recording() { return getConfig(componentDatabase, config::databaseRecordTrack) != 0; }

} // namespace

// Empty when there is no documents folder. Without that test the result would be "/orvik-tracks",
// a folder at the root of the disk; callers must test for empty before they add a name.
std::string tracksFolder() {
    const std::string documents = documentsFolder();
    return documents.empty() ? documents : documents + "/" + tracksFolderName;
}

void startTracks() {
    putConfig(componentDatabase, config::databaseTrailBoard, word(&board()));
    putConfig(componentMapView, config::tavloTrailBoard, word(&board()));
    const std::string folder = tracksFolder();
    // With no folder to offer, the key is left untouched instead of being set to an empty path.
    if (!folder.empty())
        putConfig(componentDatabase, config::databaseTrackFolder, word(folder.c_str()));
    // The word goes from the positioning component to the Database unread, so positioning must be
    // able to answer before startTracks is called. forgetReceiverStatus takes it back by putting
    // 0.
    putConfig(componentDatabase, config::databaseReceiverStatus,
              getConfig(componentPositioning, config::nimbraReceiverStatus));
}

void forgetReceiverStatus() { putConfig(componentDatabase, config::databaseReceiverStatus, 0); }

// Passes on the empty result of tracksFolder, so that no caller gets "/waypoints.gpx" by mistake.
std::string waypointsFile() {
    const std::string folder = tracksFolder();
    return folder.empty() ? folder : folder + "/waypoints.gpx";
}

// To be called after a command to the Database, which leaves its complaints as one text under a
// key. Null and the empty text both mean that there is nothing to tell.
void reportTrackProblems() {
    const auto* problems =
        reinterpret_cast<const char*>(getConfig(componentDatabase, config::databaseTrackProblems));
    if (problems == nullptr || *problems == '\0') return;
    // Copied before the 0 is put: the text belongs to the Database and need not outlive the
    // clearing. Clearing it also keeps the next call from showing the same problems again.
    std::string message = problems;
    putConfig(componentDatabase, config::databaseTrackProblems, 0);
    while (!message.empty() && message.back() == '\n') message.pop_back();
    // Only newlines at the end are gone by now: two problems stay on two lines in one box.
    logProblem(message);
    showError(message.c_str());
}

void finishTracks() { putConfig(componentDatabase, config::databaseFinishRecording, 0); }

// Both results are lasting descriptions, not temporaries, because toggleRecordTrack hands the
// address on to the map view.
const MenuDescription& anywhereMenuForRecording() {
    return recording() ? mapModeAnywhereMenu : mapModeAnywhereMenuNotRecording;
}

// The state is asked for twice on purpose. The menu is chosen after the switch was put, so it
// follows what the Database now answers: if recording did not start, the menu for not recording
// stays.
void toggleRecordTrack() {
    putConfig(componentDatabase, config::databaseRecordTrack, recording() ? 0 : 1);
    putConfig(componentMapView, config::tavloAnywhereMenu, word(&anywhereMenuForRecording()));
}

void openTrackFile() {
    char16_t path[1024] = {};
    const std::u16string title = text::toUtf16("Get Track / Waypoints");
    // Labels and patterns alternate, each closed by a zero. The literal adds its own zero after
    // the written one, so the list ends in two.
    static const char16_t filter[] = u"GPX files (*.gpx)\0*.gpx\0All files\0*\0";
    PlatformOpenFile request{shell().window,       filter, 1, path, 1024, nullptr, title.c_str(),
                             openFileFileMustExist};
    // Any answer but 1 means no file was chosen, and the command ends without a message.
    if (fileDialogOpen(&request) != 1) return;
    const std::string chosen = text::toUtf8(path);
    putConfig(componentDatabase, config::databaseOpenTrackFile, word(chosen.c_str()));
    reportTrackProblems();
    // Redrawn even after a problem was reported.
    redrawWindow();
}

namespace {

// The file chosen to save to, empty when the user cancelled. The dialog starts in the
// documents folder: the folder the program was started from is no place a user looks for
// what was saved. A folder that is not there is the writing's to report, with its cause: the
// dialog would only take such a choice as cancelled, and the user would be told nothing.
std::string chooseSaveFile(const char* title, const char* suggested) {
    char16_t path[1024] = {};
    const std::u16string name = text::toUtf16(suggested);
    // copy writes no closing zero. The array starts as zeros and at most 1023 units are copied, so
    // the last one always remains as the end.
    name.copy(path, std::min<std::size_t>(name.size(), 1023));
    const std::u16string wideTitle = text::toUtf16(title);
    const std::u16string documents = text::toUtf16(documentsFolder().c_str());
    static const char16_t filter[] = u"GPX files (*.gpx)\0*.gpx\0";
    PlatformOpenFile request{shell().window,
                             filter,
                             1,
                             path,
                             1024,
                             documents.empty() ? nullptr : documents.c_str(),
                             wideTitle.c_str(),
                             openFileForSaving};
    if (fileDialogOpen(&request) != 1) return std::string();
    return text::toUtf8(path);
}

} // namespace

void exportTracks() {
    const std::string chosen = chooseSaveFile("Export Track / Waypoints", "orvik-tracks.gpx");
    if (chosen.empty()) return;
    putConfig(componentDatabase, config::databaseExportTracks, word(chosen.c_str()));
    reportTrackProblems();
}

// The answer tells whether the command was one of the three for GPX rows, not whether it worked: a
// cancelled dialog or a row that cannot be described still gives true.
bool gpxRowCommand(int command, KalmoWord item) {
    if (command != commandGpxJumpTo && command != commandGpxExport && command != commandGpxRename)
        return false;
    // The Database fills this in through the address. The kind starts as 0 and is still 0
    // afterwards if the item was not described, in which case nothing is done.
    GpxRowQuestion row{item, 0, 0, 0, 0, 0};
    putConfig(componentDatabase, config::databaseDescribeGpxRow, word(&row));
    if (row.kind == 0) return true;
    // A row without a place matches no branch below, so the jump then quietly does nothing.
    if (command == commandGpxJumpTo && row.hasPlace != 0) {
        centreViewOn(row.latitude, row.longitude);
        redrawWindow();
    } else if (command == commandGpxRename && row.kind == gpxRowWaypoint) {
        // The index counts from 0 and becomes the entry the dialog shows first.
        showWaypointsDialog(static_cast<int>(row.index));
    } else if (command == commandGpxRename) {
        showError("Only waypoints can be renamed; a GPX file keeps the names it has.");
    } else if (command == commandGpxExport) {
        const std::string chosen =
            chooseSaveFile(row.kind == gpxRowWaypoint ? "Export Waypoints" : "Export Track",
                           row.kind == gpxRowWaypoint ? "orvik-waypoints.gpx" : "orvik-export.gpx");
        if (chosen.empty()) return true;
        // Holds only a pointer into chosen, so chosen must stay alive and unchanged until the put
        // is over.
        const GpxRowExport request{item, chosen.c_str()};
        putConfig(componentDatabase, config::databaseExportGpxRow, word(&request));
        reportTrackProblems();
    }
    return true;
}

// The 0 stands where markPressedPoint gives the address of a place: here no place is named.
void markPosition() {
    putConfig(componentDatabase, config::databaseMarkPosition, 0);
    reportTrackProblems();
    redrawWindow();
}

// The view's point in degrees: its origin and scale as the map view answers them.
void markPressedPoint(std::int64_t x, std::int64_t y) {
    const auto scale = static_cast<std::int64_t>(getConfig(componentMapView, config::tavloScale));
    const auto* origin = reinterpret_cast<const GeometryObject*>(
        getConfig(componentMapView, config::tavloViewPosition));
    const std::int64_t zoom = scale * shell().degreesPerPixel;
    // Without a usable scale or origin the pixel cannot be turned into degrees, so the point falls
    // back to marking without a place.
    if (zoom <= 0 || origin == nullptr) return markPosition();
    const double unitsPerDegree = static_cast<double>(geometryWorldUnitsPerDegree);
    // The middle of the pressed pixel.
    const double worldX = (static_cast<double>(x + geometryGetScalar(origin, 0)) + 0.5) * zoom;
    // The origin is in pixels too, so it is added before scaling. With y 9, origin -110 and zoom 4
    // this is (-101 + 0.5) * 4 = -402.
    const double worldY = (static_cast<double>(y + geometryGetScalar(origin, 1)) + 0.5) * zoom;
    // World y grows downwards and latitude upwards, hence the minus: the -402 above becomes a
    // northern latitude.
    const WaypointPlace place{-worldY / unitsPerDegree, worldX / unitsPerDegree};
    putConfig(componentDatabase, config::databaseMarkPosition, word(&place));
    reportTrackProblems();
    redrawWindow();
}

} // namespace orvik
