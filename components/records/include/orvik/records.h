// The records that the shell and the plug-ins exchange as configuration values and event
// payloads. Each is a plain run of words, laid out once here for every party that fills or
// reads it. The load-map request of eventLoadMap is the Database's and lives with its records.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kalmo/base.h"
#include "kalmo/concurrency.h"
#include "kalmo/geometry.h"

namespace orvik {

// "tavloMenu", "dovraMenu", "quillanMenu": a title (narrow text or null), the item labels
// (narrow texts), their command identifiers and the item count. Owned by the configuring party
// (the shell), which keeps it alive while it is set.
struct MenuDescription {
    const char* title;
    const char* const* labels;
    const int* commands;
    KalmoWord count;
};

// The number of items a description can be read for: none when its arrays are missing.
inline int usableItemCount(const MenuDescription* menu) {
    if (menu == nullptr || menu->labels == nullptr || menu->commands == nullptr || menu->count <= 0)
        return 0;
    return menu->count > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(menu->count);
}

// "databaseMarkPosition": a place to mark instead of the last fix, in degrees (+ north, + east).
struct WaypointPlace {
    double latitude;
    double longitude;
};

// "databaseRenameWaypoint": which waypoint, and its new name (narrow text).
struct WaypointRename {
    KalmoWord index;
    const char* name;
};

// "databaseDescribeGpxRow": the item of a "database:/gpx" query asked about; the Database
// fills in the rest (kind 0 when the item is no such row). Kinds and index as GpxRowPayload.
struct GpxRowQuestion {
    KalmoWord item;
    KalmoWord kind;
    KalmoWord index;
    KalmoWord hasPlace;
    double latitude;
    double longitude;
};

// "databaseExportGpxRow": the row's item and the file to write (narrow text path).
struct GpxRowExport {
    KalmoWord item;
    const char* path;
};

// "quillanDataSpec": one list column per title and query text. Owned by the configuring party.
struct DataSpecification {
    KalmoWord count;
    const char* const* titles;
    const char* const* queries;
};

// "dovraScale": four ints owned by the shell; the tool bar reads and writes only the second,
// the denominator N shown as 1:N.
struct ScaleRecord {
    int values[4];
};
inline constexpr int scaleDenominatorIndex = 1;

// eventStylus, built by the shell's window procedure for the map view and valid during the
// distribution: a point with screen scalars (the position word's low and high 16 bits, taken
// unsigned), then the action.
enum StylusAction : int { stylusUp = 0, stylusDownOrMoving = 1, stylusDoubleTap = 2 };
struct StylusRecord {
    GeometryObject point;
    std::int32_t x;
    std::int32_t y;
    KalmoWord action; // StylusAction
};

// eventPointerGesture, made by the shell from a desktop pointer: the same point as a stylus
// record, then what happened there. The wheel's amount is whole notches, positive turned away
// from the user (zoom in); a pan moves the view so that the world point under its begin stays
// under the pointer; the menu opens the view's popup menu at the point.
enum PointerGesture : int {
    gestureWheel = 0,
    gesturePanBegin = 1,
    gesturePanMove = 2,
    gesturePanEnd = 3,
    gestureMenu = 4,
};
struct PointerGestureRecord {
    GeometryObject point;
    std::int32_t x;
    std::int32_t y;
    KalmoWord gesture; // PointerGesture
    KalmoWord amount;
};

// eventControlNotification, built by the shell for the component that owns a notifying child
// control: the window message and its two parameters. The owner stores the answer in result
// and then sets the signal, on which the shell waits; the shell owns record and signal.
struct NotificationRequest {
    KalmoWord message;
    KalmoWord first;
    KalmoWord second;
    KalmoWord result;
    KalmoSyncSignal* signal;
};

// eventItemMenuEntry and eventOpenCalibration: the map's item handle, the command identifier
// and the screen point it was chosen at. The sender (map view or list view) fills every field
// and owns the record for the distribution; the shell passes the same record on with
// eventOpenCalibration.
struct ItemCommandRecord {
    KalmoWord item;
    KalmoWord command;
    GeometryObject point; // kind point, type screen
    std::int32_t x;
    std::int32_t y;
};

// Readers take the point's scalars through the geometry functions, which find them right
// after the object header.
static_assert(offsetof(StylusRecord, x) == sizeof(GeometryObject));
static_assert(offsetof(StylusRecord, y) == offsetof(StylusRecord, x) + sizeof(std::int32_t));
static_assert(offsetof(StylusRecord, action) % sizeof(KalmoWord) == 0);
static_assert(offsetof(NotificationRequest, result) == 3 * sizeof(KalmoWord));
static_assert(offsetof(NotificationRequest, signal) == 4 * sizeof(KalmoWord));
static_assert(offsetof(MenuDescription, count) == 3 * sizeof(KalmoWord));
static_assert(offsetof(DataSpecification, queries) == 2 * sizeof(KalmoWord));
static_assert(sizeof(ScaleRecord) == 4 * sizeof(int));
static_assert(offsetof(ItemCommandRecord, point) == 2 * sizeof(KalmoWord));
static_assert(offsetof(ItemCommandRecord, x) ==
              offsetof(ItemCommandRecord, point) + sizeof(GeometryObject));
static_assert(offsetof(ItemCommandRecord, y) ==
              offsetof(ItemCommandRecord, x) + sizeof(std::int32_t));

} // namespace orvik
