// The dialog "Waypoints": the waypoints one at a time, with their names to change, the view to
// centre on them and their deletion, which is asked first.
#include <string>

#include "gpx_reader.h"
#include "orvik/text.h"
#include "shell.h"
#include "shell_records.h"

namespace orvik {
namespace {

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

const PlatformDialogItem dialogItems[] = {
    {dialogItemStatic, waypointsNumber, u"", 5, 5, 124, 10, 0},
    {dialogItemStatic, -1, u"Name:", 5, 21, 30, 10, 0},
    {dialogItemEdit, waypointsName, u"", 36, 19, 93, 12, 0},
    {dialogItemStatic, waypointsPlace, u"", 5, 35, 124, 10, 0},
    {dialogItemButton, waypointsPrevious, u"<", 5, 49, 28, 13, 0},
    {dialogItemButton, waypointsNext, u">", 37, 49, 28, 13, 0},
    {dialogItemButton, waypointsRename, u"Rename", 69, 49, 60, 13, 0},
    {dialogItemButton, waypointsJumpTo, u"Jump To", 5, 66, 60, 13, 0},
    {dialogItemButton, waypointsDelete, u"Delete", 69, 66, 60, 13, 0},
    {dialogItemButton, buttonIdCancel, u"Close", 69, 83, 60, 13, controlDefault},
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

struct Waypoints {
    tracks::GpxDocument document;
    int shown = 0;
};

Waypoints* openDialog = nullptr;

void load(Waypoints& w) {
    std::string error;
    w.document = tracks::GpxDocument{};
    tracks::readGpxFile(waypointsFile().c_str(), &w.document, &error);
    const int count = static_cast<int>(w.document.waypoints.size());
    if (w.shown >= count) w.shown = count - 1;
    if (w.shown < 0) w.shown = 0;
}

void show(PlatformWindow* dialog, const Waypoints& w) {
    const int count = static_cast<int>(w.document.waypoints.size());
    if (count == 0) {
        dialogSetItemText(dialog, waypointsNumber, u"No waypoints yet: Mark Position makes one.");
        dialogSetItemText(dialog, waypointsName, u"");
        dialogSetItemText(dialog, waypointsPlace, u"");
        return;
    }
    const tracks::GpxPoint& point = w.document.waypoints[static_cast<std::size_t>(w.shown)];
    const std::string number =
        "Waypoint " + std::to_string(w.shown + 1) + " of " + std::to_string(count);
    dialogSetItemText(dialog, waypointsNumber, text::toUtf16(number).c_str());
    dialogSetItemText(dialog, waypointsName, text::toUtf16(point.name).c_str());
    char place[64];
    std::snprintf(place, sizeof place, "%c%.6f  %c%.6f", point.latitude < 0 ? 'S' : 'N',
                  point.latitude < 0 ? -point.latitude : point.latitude,
                  point.longitude < 0 ? 'W' : 'E',
                  point.longitude < 0 ? -point.longitude : point.longitude);
    dialogSetItemText(dialog, waypointsPlace, text::toUtf16(place).c_str());
}

// The view's origin that puts the point in its middle, at the view's present scale.
void jumpTo(const tracks::GpxPoint& point) {
    const auto scale = static_cast<std::int64_t>(getConfig(componentMapView, config::tavloScale));
    const auto* size =
        reinterpret_cast<const GeometryObject*>(getConfig(componentMapView, config::viewerSize));
    const std::int64_t zoom = scale * shell().degreesPerPixel;
    if (zoom <= 0) return;
    const std::int64_t width = size != nullptr ? geometryGetScalar(size, 0) : 0;
    const std::int64_t height = size != nullptr ? geometryGetScalar(size, 1) : 0;
    const double unitsPerDegree = static_cast<double>(geometryWorldUnitsPerDegree);
    const auto x = static_cast<std::int64_t>(point.longitude * unitsPerDegree);
    const auto y = static_cast<std::int64_t>(-point.latitude * unitsPerDegree);
    GeometryPointRecord origin{};
    geometryInitObject(&origin.header, geometryKindPoint, geometryTypeMap);
    origin.scalars.wide[0] = x / zoom - width / 2;
    origin.scalars.wide[1] = y / zoom - height / 2;
    putConfig(componentMapView, config::tavloViewPosition,
              reinterpret_cast<KalmoWord>(&origin.header));
}

bool askDelete(PlatformWindow* dialog, const std::string& name) {
    const std::u16string question = text::toUtf16("Delete the waypoint \"" + name + "\"?");
    return messageBoxShow(dialog, question.c_str(), u"Waypoints",
                          messageBoxYesNo | messageBoxIconQuestion) == buttonIdYes;
}

void onCommand(PlatformWindow* dialog, Waypoints& w, int id) {
    const int count = static_cast<int>(w.document.waypoints.size());
    if (id == waypointsPrevious && w.shown > 0) --w.shown;
    if (id == waypointsNext && w.shown + 1 < count) ++w.shown;
    if (count > 0 && (id == waypointsRename || id == waypointsDelete || id == waypointsJumpTo)) {
        const tracks::GpxPoint point = w.document.waypoints[static_cast<std::size_t>(w.shown)];
        if (id == waypointsRename) {
            char16_t buffer[256] = {};
            dialogGetItemText(dialog, waypointsName, buffer, 256);
            const std::string name = text::toUtf8(buffer);
            const WaypointRename rename{w.shown, name.c_str()};
            putConfig(componentDatabase, config::databaseRenameWaypoint,
                      reinterpret_cast<KalmoWord>(&rename));
        } else if (id == waypointsDelete && askDelete(dialog, point.name)) {
            putConfig(componentDatabase, config::databaseDeleteWaypoint, w.shown);
        } else if (id == waypointsJumpTo) {
            jumpTo(point);
            dialogEnd(dialog, buttonIdOk);
            return;
        }
        load(w);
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
    if (message != messageCommand) return 0;
    const int id = static_cast<int>(static_cast<std::uint32_t>(first) & 0xFFFFu);
    if (id == buttonIdCancel || id == buttonIdOk) return 0;
    onCommand(dialog, *openDialog, id);
    return 1;
}

} // namespace

void showWaypointsDialog() {
    if (openDialog != nullptr) return;
    Waypoints waypoints;
    load(waypoints);
    openDialog = &waypoints;
    dialogRun(&dialogTemplate, shell().window, &dialogProcedure, 0);
    openDialog = nullptr;
    reportTrackProblems();
}

} // namespace orvik
