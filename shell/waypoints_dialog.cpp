// The dialog "Waypoints": the waypoints one at a time, with their names to change, the view to
// centre on them and their deletion, which is asked first; after them the opened GPX files,
// to centre the view on and to close.
#include <string>
#include <string_view>
#include <vector>

#include "gpx_reader.h"
#include "orvik/text.h"
#include "shell.h"
#include "shell_records.h"

namespace orvik {
namespace {

// Runs one modal dialog over its own copy of the waypoints file and of the list of opened GPX
// files. showWaypointsDialog loads the copy and publishes it through openDialog, where
// dialogProcedure finds it and passes button clicks to onCommand. A change is put to the Database
// first and then repeated in the copy, which is read again from the files only if the Database
// reports a problem. Waypoints and files share one numbering, waypoints first, so an entry's
// number tells its kind.
enum WaypointsItem : int {
    waypointsNumber = 301,
    waypointsName = 302,
    waypointsPlace = 303,
    waypointsPrevious = 304,
    waypointsNext = 305,
    waypointsRename = 306,
    waypointsJumpTo = 307,
    waypointsDelete = 308,
};

// The "Name:" label has -1 because no code addresses it. Close carries the platform's cancel
// number, which dialogProcedure leaves unhandled.
const PlatformDialogItem dialogItems[] = {
    {dialogItemStatic, waypointsNumber, u"", 5, 5, 124, 10, 0},
    {dialogItemStatic, -1, u"Name:", 5, 21, 30, 10, 0},
    {dialogItemEdit, waypointsName, u"", 36, 19, 93, 12, 0},
    {dialogItemStatic, waypointsPlace, u"", 5, 35, 124, 10, 0},
    {dialogItemButton, waypointsPrevious, u"<", 5, 49, 28, 13, 0},
    {dialogItemButton, waypointsNext, u">", 37, 49, 28, 13, 0},
    {dialogItemButton, waypointsRename, u"Rename", 69, 49, 60, 13, controlDefault},
    {dialogItemButton, waypointsJumpTo, u"Jump To", 5, 66, 60, 13, 0},
    {dialogItemButton, waypointsDelete, u"Delete", 69, 66, 60, 13, 0},
    {dialogItemButton, buttonIdCancel, u"Close", 69, 83, 60, 13, 0},
};

const PlatformDialogTemplate dialogTemplate = {
    u"Waypoints",
    134,
    100,
    u"System",
    8,
    dialogItems,
    static_cast<int>(sizeof dialogItems / sizeof dialogItems[0]),
};

// The waypoints, then the opened GPX files, each file by its first point.
struct Waypoints {
    tracks::GpxDocument document;
    // Paths as the Database lists them. Entry i belongs to entry i of fileStarts, so the two lists
    // must grow and shrink together.
    std::vector<std::string> files;
    std::vector<tracks::GpxPoint> fileStarts;
    // Counts over both lists from 0. It is 0 also when there is nothing to show, so count() must
    // be checked before point() is called.
    int shown = 0;
    int count() const { return static_cast<int>(document.waypoints.size() + files.size()); }
    // With 3 waypoints, entries 0 to 2 are waypoints and entry 3 is the first file.
    bool isFile(int entry) const { return entry >= static_cast<int>(document.waypoints.size()); }
    // The entry must be at least 0 and less than count(). With 3 waypoints, entry 4 gives
    // fileStarts[1]. The reference dies when the lists change.
    const tracks::GpxPoint& point(int entry) const {
        return isFile(entry) ? fileStarts[entry - document.waypoints.size()]
                             : document.waypoints[static_cast<std::size_t>(entry)];
    }
};

// A file's first track point, else its first route point, else its first waypoint; named
// by the file.
tracks::GpxPoint firstPointOf(const std::string& path) {
    tracks::GpxDocument document;
    std::string error;
    tracks::GpxPoint first;
    bool found = false;
    // Takes the first point of the first list that has one and ignores later calls, so the order
    // of the calls below is the order of preference.
    const auto take = [&](const std::vector<tracks::GpxPoint>& points) {
        if (found || points.empty()) return;
        first = points.front();
        found = true;
    };
    // A file that cannot be read skips this block but is still returned under its name, so it
    // stays in the list and can be closed.
    if (tracks::readGpxFile(path.c_str(), &document, &error)) {
        for (const tracks::GpxTrack& track : document.tracks) {
            for (const tracks::GpxSegment& segment : track.segments) take(segment.points);
        }
        for (const tracks::GpxRoute& route : document.routes) take(route.points);
        take(document.waypoints);
    }
    // Replaces whatever name the point had in the file. onCommand relies on this: it closes a file
    // by the name of its point.
    first.name = path;
    return first;
}

// Points to a local of showWaypointsDialog while the dialog runs and is null otherwise, which also
// serves as the sign that one is open.
Waypoints* openDialog = nullptr;

void load(Waypoints& w) {
    std::string error;
    w.document = tracks::GpxDocument{};
    tracks::readGpxFile(waypointsFile().c_str(), &w.document, &error);
    w.files.clear();
    w.fileStarts.clear();
    const auto* opened = reinterpret_cast<const char*>(
        getConfig(componentDatabase, config::databaseOpenedTrackFiles));
    // One path to a line, the last with or without a newline. For "a.gpx\nb.gpx" the first round
    // finds the newline at 5 and drops 6 characters; the second finds none and takes all the rest.
    // Empty lines are skipped.
    for (std::string_view rest = opened != nullptr ? opened : ""; !rest.empty();) {
        const std::size_t end = rest.find('\n');
        const std::string path(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (path.empty()) continue;
        w.files.push_back(path);
        w.fileStarts.push_back(firstPointOf(path));
    }
    const int count = w.count();
    // The order matters for an empty list: 0 entries give -1 here, and the next line makes that 0.
    // An entry 5 of 3 becomes 2, the last one.
    if (w.shown >= count) w.shown = count - 1;
    if (w.shown < 0) w.shown = 0;
}

void show(PlatformWindow* dialog, const Waypoints& w) {
    const int count = w.count();
    if (count == 0) {
        dialogSetItemText(dialog, waypointsNumber, u"No waypoints yet: Mark Position makes one.");
        dialogSetItemText(dialog, waypointsName, u"");
        dialogSetItemText(dialog, waypointsPlace, u"");
        return;
    }
    const tracks::GpxPoint& point = w.point(w.shown);
    const int waypoints = static_cast<int>(w.document.waypoints.size());
    // Each kind is counted from 1 on its own. With 3 waypoints and 2 files, entry 4 reads "GPX
    // file 2 of 2", since 4 - 3 + 1 = 2.
    const std::string number =
        w.isFile(w.shown)
            ? "GPX file " + std::to_string(w.shown - waypoints + 1) + " of " +
                  std::to_string(count - waypoints)
            : "Waypoint " + std::to_string(w.shown + 1) + " of " + std::to_string(waypoints);
    dialogSetItemText(dialog, waypointsNumber, text::toUtf16(number).c_str());
    dialogSetItemText(dialog, waypointsName, text::toUtf16(point.name).c_str());
    char place[64];
    // The letter carries the sign, so the number is printed without it: latitude -33.5 gives
    // S33.500000.
    std::snprintf(place, sizeof place, "%c%.6f  %c%.6f", point.latitude < 0 ? 'S' : 'N',
                  point.latitude < 0 ? -point.latitude : point.latitude,
                  point.longitude < 0 ? 'W' : 'E',
                  point.longitude < 0 ? -point.longitude : point.longitude);
    dialogSetItemText(dialog, waypointsPlace, text::toUtf16(place).c_str());
}

void jumpTo(const tracks::GpxPoint& point) { centreViewOn(point.latitude, point.longitude); }

bool askDelete(PlatformWindow* dialog, const std::string& name, bool isFile) {
    const std::u16string question =
        text::toUtf16(isFile ? "Close the file \"" + name + "\"? It stays on the disk."
                             : "Delete the waypoint \"" + name + "\"?");
    // Only Yes counts; any other way out of the box keeps the entry.
    return messageBoxShow(dialog, question.c_str(), u"Waypoints",
                          messageBoxYesNo | messageBoxIconQuestion) == buttonIdYes;
}

void onCommand(PlatformWindow* dialog, Waypoints& w, int id) {
    const int count = w.count();
    // Both directions stop at the ends and do not wrap around.
    if (id == waypointsPrevious && w.shown > 0) --w.shown;
    if (id == waypointsNext && w.shown + 1 < count) ++w.shown;
    if (count > 0 && (id == waypointsRename || id == waypointsDelete || id == waypointsJumpTo)) {
        // A copy, because the branches below may erase the entry it came from.
        const tracks::GpxPoint point = w.point(w.shown);
        const bool isFile = w.isFile(w.shown);
        const int waypoints = static_cast<int>(w.document.waypoints.size());
        // A file cannot be renamed: the click falls through to show, which puts the path back into
        // the name field.
        if (id == waypointsRename && !isFile) {
            char16_t buffer[256] = {};
            dialogGetItemText(dialog, waypointsName, buffer, 256);
            const std::string name = text::toUtf8(buffer);
            // The entry number serves as the Database's own waypoint number. That holds because
            // waypoints come first in the shared numbering and the copy keeps their order.
            const WaypointRename rename{w.shown, name.c_str()};
            putConfig(componentDatabase, config::databaseRenameWaypoint,
                      reinterpret_cast<KalmoWord>(&rename));
            w.document.waypoints[static_cast<std::size_t>(w.shown)].name = name;
        } else if (id == waypointsDelete && askDelete(dialog, point.name, isFile)) {
            if (isFile) {
                putConfig(componentDatabase, config::databaseCloseTrackFile,
                          reinterpret_cast<KalmoWord>(point.name.c_str()));
                // Both lists lose the same position, or later entries would show another file's
                // point. With 3 waypoints, entry 4 is position 1.
                w.files.erase(w.files.begin() + (w.shown - waypoints));
                w.fileStarts.erase(w.fileStarts.begin() + (w.shown - waypoints));
            } else {
                // Here the word is the number itself, not an address.
                putConfig(componentDatabase, config::databaseDeleteWaypoint, w.shown);
                w.document.waypoints.erase(w.document.waypoints.begin() + w.shown);
            }
            // Deleting the last entry steps back to the one before it; otherwise the next entry
            // moves into the freed place.
            if (w.shown >= w.count()) w.shown = w.count() - 1;
            if (w.shown < 0) w.shown = 0;
        } else if (id == waypointsJumpTo) {
            jumpTo(point);
            dialogEnd(dialog, buttonIdOk);
            return;
        }
        // The list is the dialog's own copy; only a change the Database could not make sends
        // it back to the files.
        if (getConfig(componentDatabase, config::databaseTrackProblems) != 0) load(w);
        redrawWindow();
    }
    show(dialog, w);
}

PlatformWord dialogProcedure(PlatformWindow* dialog, unsigned message, PlatformWord first,
                             PlatformWord) {
    if (openDialog == nullptr) return 0;
    if (message == messageInitDialog) {
        show(dialog, *openDialog);
        return 1;
    }
    // Only the buttons act: the name field tells of each key typed into it, which must not
    // put the kept name back over what is being typed.
    if (message != messageCommand ||
        ((static_cast<std::uint32_t>(first) >> 16) & 0xFFFFu) != commandClicked)
        return 0;
    const int id = static_cast<int>(static_cast<std::uint32_t>(first) & 0xFFFFu);
    // Returned as not handled, which leaves closing to the platform; showWaypointsDialog then goes
    // on after dialogRun.
    if (id == buttonIdCancel || id == buttonIdOk) return 0;
    onCommand(dialog, *openDialog, id);
    return 1;
}

} // namespace

// At the view's present scale.
void centreViewOn(double latitude, double longitude) {
    const auto scale = static_cast<std::int64_t>(getConfig(componentMapView, config::tavloScale));
    const auto* size =
        reinterpret_cast<const GeometryObject*>(getConfig(componentMapView, config::viewerSize));
    // World units to one pixel, as in markPressedPoint, whose conversion this function reverses.
    const std::int64_t zoom = scale * shell().degreesPerPixel;
    if (zoom <= 0) return;
    // With the size unknown, half of it is 0 and the point lands in the view's corner instead of
    // its middle.
    const std::int64_t width = size != nullptr ? geometryGetScalar(size, 0) : 0;
    const std::int64_t height = size != nullptr ? geometryGetScalar(size, 1) : 0;
    const double unitsPerDegree = static_cast<double>(geometryWorldUnitsPerDegree);
    const auto x = static_cast<std::int64_t>(longitude * unitsPerDegree);
    const auto y = static_cast<std::int64_t>(-latitude * unitsPerDegree);
    GeometryPointRecord origin{};
    geometryInitObject(&origin.header, geometryKindPoint, geometryTypeMap);
    // The view's origin is kept in pixels. For x 5525, zoom 50 and width 240 it is 110 - 120 =
    // -10, so the point sits 120 pixels from the left edge.
    origin.scalars.wide[0] = x / zoom - width / 2;
    origin.scalars.wide[1] = y / zoom - height / 2;
    putConfig(componentMapView, config::tavloViewPosition,
              reinterpret_cast<KalmoWord>(&origin.header));
}

void showWaypointsDialog(int firstShown) {
    // A second dialog would overwrite openDialog and leave it null for the first one.
    if (openDialog != nullptr) return;
    Waypoints waypoints;
    // Set before load, which brings a number outside the list back into it.
    waypoints.shown = firstShown;
    load(waypoints);
    openDialog = &waypoints;
    dialogRun(&dialogTemplate, shell().window, &dialogProcedure, 0);
    openDialog = nullptr;
    // Reported only now, so the message does not come up over the open dialog.
    reportTrackProblems();
}

} // namespace orvik
