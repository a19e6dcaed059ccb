// The map view's private data and the helpers every part of the component shares.
//
// Threads: the user-interface thread (drawing, events, configuration, persistence), the
// notification worker and the auto-scroll thread all enter the view. One re-entrant lock,
// viewLock, covers everything below except the notification queue (queueLock) and the
// configuration store, which is read and written only under viewLock too. viewLock is never
// held while a redraw is requested, an event is sent, the sharing interaction is called,
// modal UI is shown or a thread is waited for; the queue lock is taken inside it at most,
// never around it.
//
// Map and LAI entries point into the Database's records, which it frees as soon as it has
// told their queries that they left. So the notification handler takes an entry that left
// out of its list at once, under viewLock, while the Database still holds its own lock
// (DatabaseHold below) around the notification; and an entry is put into a list only under
// that same hold, taken before the access that gave its payload. Lock order: the Database's
// lock, then viewLock, then queueLock; never the other way round.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "database/records.h"
#include "kalmo.h"
#include "navigation.h"
#include "orvik/config_keys.h"
#include "orvik/mutex_hold.h"
#include "picture_cache.h"
#include "platform/types.h"
#include "stylus.h"

namespace tavlo {

namespace config = orvik::config;

struct FittedModel;

struct MapEntry {
    KalmoWord item = 0;
    MapPayload* payload = nullptr; // the Database's
    Image* picture = nullptr;      // payload->picture
    std::int64_t scaledZoom = 0;   // 0: no scaled picture or a stale one
    int scaledWidth = 0, scaledHeight = 0;
    // The display-pixel grid index (world / zoom, floored) of the scaled picture's pixel (0, 0),
    // so that it samples exactly what the view's own pixels show.
    std::int64_t scaledLeft = 0, scaledTop = 0;
    PlatformBitmap* scaled = nullptr;
    std::uint64_t scaledSerial = 0; // the cached picture the scaled one was made from
    // A picture the Database only checked comes from the picture cache under this key (0: the
    // picture's own bitmap is drawn), decoded from its file.
    std::uint64_t pictureKey = 0;
    std::string pictureFile;
    PictureCache::Found planned; // this frame's, between planPictures and the end of drawing
    int tier = 1;                // its MapTier (map_order.h), the level of the map list
    List* samples = nullptr;     // the Database's calibration samples
    int stretches = 0;           // how often the scaled picture was made
    // The model of a map with three or more samples or a projection (fitted_model.h).
    std::shared_ptr<FittedModel> fitted;
};

struct LaiEntry {
    KalmoWord item = 0;
    GeometryPointRecord area{}; // the position as last read
};

struct QueuedNotification {
    KalmoWord query;
    KalmoWord item;
    KalmoWord kind;
};

struct DrawingResources {
    PlatformDc* surface = nullptr; // off-screen, as large as the display
    PlatformBitmap* surfaceBitmap = nullptr;
    PlatformBitmap* surfaceInitial = nullptr;
    PlatformDc* work = nullptr; // selects scaled pictures and map pictures for copies
    int width = 0, height = 0;  // in display pixels
    int ratio = 1;              // the surface's device pixels a side to a display pixel
    PlatformFont* labelFont = nullptr;
    PlatformFont* downwardFont = nullptr;
    PlatformFont* numberFont = nullptr;
    PlatformPen* linePen = nullptr;       // black, 2 pixels
    PlatformPen* dashPen = nullptr;       // black dashes, 1 pixel
    PlatformPen* stalePen = nullptr;      // the grey ring of an avatar without a fresh fix
    PlatformBrush* markBrush = nullptr;   // waypoint marks of opened files
    PlatformMenu* menuResource = nullptr; // menu 1
    PlatformMenu* popup = nullptr;        // its first sub-menu
    PlatformIcon* avatar = nullptr;
};

struct ViewState {
    Performer* component = nullptr;
    KalmoMutex* viewLock = nullptr;

    GeometryList* maps = nullptr; // MapEntry*, 2 levels
    GeometryList* lais = nullptr; // LaiEntry*, 2 levels
    // Written under viewLock and queueLock both, so the notification handler reads them
    // under the queue lock alone.
    KalmoWord mapQuery = -1;
    KalmoWord laiQuery = -1;
    ViewFrame frame;
    bool following = false;
    // "Best Map": the most detailed map at the avatar (or the view's centre) drawn in front.
    // Switched on when following starts, off when the user puts a map in front or behind.
    bool bestMap = false;
    MapEntry* frontMap = nullptr; // this frame's choice, one of the entries of maps, or null
    // The source of the map just calibrated (or kept with the calibration it came with): the
    // user's own view shows it in full once its entry arrives there.
    std::string fullViewSource;

    ScreenRect view;           // the configured view rectangle
    GeometryRecord viewArea{}; // the same as drawing and event area (screen type)

    StylusState stylus;
    int scrollDx = 0, scrollDy = 0;
    KalmoThread* scrollThread = nullptr;
    KalmoSyncSignal* scrollStop = nullptr;

    List* queue = nullptr; // QueuedNotification*
    KalmoMutex* queueLock = nullptr;
    KalmoThread* worker = nullptr;
    KalmoSyncSignal* workerStop = nullptr;
    // Set when a notification is queued (and at stop): the worker wakes at once.
    KalmoSyncSignal* workerWake = nullptr;

    Vector* saved = nullptr; // the stack of saved states

    DrawingResources draw;
    GeometryPointRecord originAnswer{}; // what get configuration hands out for the origin

    // Application values, read once at start on the user-interface thread: asking for them
    // later from the worker or the auto-scroll thread would take the control instance's
    // mutex, which the stop and save-state handlers hold while they wait for those threads.
    PlatformWindow* window = nullptr;
    std::int64_t degreesPerPixel = 0;

    // Pictures decoded for the view; made at start, gone before the lists at stop.
    std::unique_ptr<PictureCache> pictures;
    std::uint64_t pictureKeys = 0;  // the last key given to a map
    std::int64_t profileBudget = 0; // the profile's budget last taken, 0 for none
    // The profile's name as last read on the user-interface thread, for relative map files.
    std::string profileName;
    // The profile's "tavloMapOrder" choices as read: foreground or not, and the map's source.
    std::vector<std::pair<bool, std::string>> savedOrder;
};

class ViewLock : public orvik::MutexHold {
public:
    explicit ViewLock(ViewState& state) : MutexHold(state.viewLock) {}
};

// The Database's lock (the sharing instance's mutex, which its handlers hold): while it is
// held no record is deleted and no calibration is recalculated. Taken before viewLock, and
// not held while a redraw is requested or an event is sent.
class DatabaseHold : public orvik::MutexHold {
public:
    explicit DatabaseHold(ViewState& state);
};

ViewState* viewOf(Performer* component);

// The configuration store, under viewLock.
KalmoWord readKey(ViewState& state, orvik::ConfigKey key);
int storeKey(ViewState& state, const char* key, KalmoWord value);
int readInt(ViewState& state, orvik::ConfigKey key);

ScaleLimits scaleLimits(ViewState& state);

// Reads "viewerPosition" and "viewerSize" into the view rectangle; false when either is
// missing.
bool refreshViewRectangle(ViewState& state);

// ---- maps and LAI records (map_bookkeeping.cpp) ----
int openMapQuery(ViewState& state);
int openLaiQuery(ViewState& state);
void closeQueries(ViewState& state, bool map, bool lai);
// Lists a map entry for the payload; under DatabaseHold, taken before the access that gave
// the payload. Whether it was listed; the caller then asks for a redraw and
// showFullViewSource, once the hold is let go.
bool addMap(ViewState& state, KalmoWord item, MapPayload* payload);
// The notification handler's part of a "left": the entry of the item goes from the list of the
// query, the view's own or a saved state's. Under the Database's lock.
void takeLeftEntry(ViewState& state, KalmoWord query, KalmoWord item);
void releaseAllMaps(ViewState& state);
void releaseLaiList(ViewState& state);
// Releases every map and LAI entry and deletes both lists, under viewLock; the caller puts the
// lists that take their place.
void deleteEntryLists(ViewState& state);
GeometryList* newLevels();
// Reads the LAI item again and moves its area; false when the item is unknown or unreadable.
bool refreshLai(ViewState& state, KalmoWord item);
// The item of the map entry that the Database matches with the handle (compare answers 1 or
// 4), or 0. Not under viewLock: it asks the Database.
KalmoWord matchingMapItem(ViewState& state, KalmoWord item);
// The map entry of the view's own item, or null. Under viewLock.
MapEntry* mapEntryOfItem(ViewState& state, KalmoWord item);
// The saved state's lists whose queries include the handle; false when none has it. Under
// viewLock.
bool savedListsOfQuery(ViewState& state, KalmoWord query, GeometryList** maps, GeometryList** lais);

// ---- the notification worker (notification_worker.cpp) ----
int startWorker(ViewState& state);
void stopWorker(ViewState& state);
void emptyQueue(ViewState& state);
int onNotification(Performer* performer, KalmoWord query, KalmoWord item, KalmoWord detail,
                   KalmoWord kind);

// ---- drawing (view_drawing.cpp, decoration_drawing.cpp, drawing_resources.cpp) ----
bool createDrawingResources(ViewState& state);
void releaseDrawingResources(ViewState& state);
int onDraw(Performer* performer, const GeometryObject* area);
// Composes the area (cut to the surface by the caller) on the off-screen surface. Under viewLock.
void composeView(ViewState& state, const ScreenRect& area);
void releaseScaledPicture(MapEntry& entry);
// The map's world rectangle and resolution as drawn (default resolution when asked for).
bool mapGeometry(ViewState& state, const MapEntry& entry, WorldRect* rect,
                 std::int64_t* resolutionX, std::int64_t* resolutionY);
void drawDecoration(ViewState& state, const ScreenRect& area);
void drawCalibrationSamples(ViewState& state, const MapEntry& entry, const WorldRect& rect,
                            std::int64_t resolutionX, std::int64_t resolutionY,
                            const ViewFrame& frame);

// ---- navigation and commands (view_commands.cpp, view_navigation.cpp) ----
int onEvent(Performer* performer, const Event* event);
void requestRedraw(ViewState& state);
void announceScale(ViewState& state);
void resetView(ViewState& state);
void stopAutoScroll(ViewState& state);
void startAutoScroll(ViewState& state, int dx, int dy);
// Under viewLock.
bool setZoomLocked(ViewState& state, std::int64_t zoom);
bool setZoomKeepingCentreLocked(ViewState& state, std::int64_t zoom);
void zoomToWorldLocked(ViewState& state, const WorldRect& rect);
bool jumpToAvatarLocked(ViewState& state);
bool fullViewRectangle(ViewState& state, const MapEntry& entry, WorldRect* rect);
void showAllMapsLocked(ViewState& state);
// The front-most map under the display point (or the first map without a filter when asked
// for); null when none.
MapEntry* mapUnderPoint(ViewState& state, int x, int y, bool ignorePoint);
void setFollow(ViewState& state, int mode); // 0 off, 1 on, 2 toggle
void showMapByItem(ViewState& state, KalmoWord item);
// Full View of the map named by fullViewSource, once the user's own view has its entry.
void showFullViewSource(ViewState& state);

// ---- calibration (calibration_dialog.cpp) ----
int openCalibrationDialog(ViewState& state, KalmoWord item, int x, int y);
void storeCalibration(ViewState& state);

} // namespace tavlo
