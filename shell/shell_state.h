// The shell's one state record: everything start-up makes lives here until the process ends,
// and all of it is used on the window thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "kalmo.h"
#include "orvik/application_tables.h"
#include "placement_text.h"
#include "platform/platform.h"

namespace orvik {

enum class Mode : int {
    start = 0,
    exit = 1,
    map = 2,
    introduction = 3,
    getMap = 4,
    calibration = 5
};

// The seven instances in the order they are produced.
enum InstanceIndex : int {
    instanceLogging,
    instanceControl,
    instanceDrawing,
    instanceEvents,
    instanceSharing,
    instancePassing,
    instancePersistence,
    instanceCount,
};

// The components, in loading order.
enum ComponentIndex : int {
    componentPositioning,
    componentFileDevice,
    componentDatabase,
    componentMapView,
    componentToolBar,
    componentListView,
    componentOpenMap,
    componentCount,
};

// The Maps list's width: room for ordinary map names (the narrowest is placement_text.h's).
inline constexpr int defaultMapsListWidth = 200;
inline constexpr int mapsListHeight = 80;
inline constexpr int mapsListGrip = 6; // the band left of the list that drags its edge

struct ShellState {
    int showCommand = 1;

    PlatformWindow* window = nullptr;
    PlatformAccelerators* accelerators = nullptr;
    GeometryRecord windowRectangle{}; // screen rectangle, inclusive corners
    std::string programDirectory;     // UTF-8, no trailing separator
    std::int64_t degreesPerPixel = 0;

    InteractionInstance* instances[instanceCount] = {};
    Performer* logger = nullptr;
    Performer* loggingPerformer = nullptr;
    Performer* loader = nullptr;
    Performer* controlPerformer = nullptr;
    Performer* drawingPerformer = nullptr;
    Performer* eventPerformer = nullptr;
    Performer* sharingPerformer = nullptr;
    Performer* passingPerformer = nullptr;
    Performer* persistencePerformer = nullptr;
    Performer* components[componentCount] = {};

    Performer* profileDevice = nullptr;
    char* profileUrl = nullptr; // malloc'ed; lives to the end of the process
    bool newProfile = false;

    bool fullScreen = false;
    bool fullScreenApplied = false; // the window really is full screen now
    bool quit = false;
    bool mouseCaptured = false;
    // A right or middle button held (its down message, 0 none), where it went down, and
    // whether it pans yet; the wheel's turn not yet a whole notch.
    unsigned pointerButton = 0;
    int pointerDownX = 0, pointerDownY = 0;
    bool pointerPanning = false;
    int wheelRest = 0;
    int mapsListWidth = defaultMapsListWidth; // display pixels; the user drags its left edge
    bool resizingMapsList = false;
    int mapsListGrab = 0; // the list's edge less the pointer's x while dragging it
    Performer* placementPerformer = nullptr;
    InteractionInstance* persistenceInstance = nullptr;
    PlatformRect firstPlacement{};
    bool placementKept = false; // the restored profile had the window's section
    Performer* mapFolderPerformer = nullptr;
    std::string mapFolder;      // UTF-8; where the Open Map dialog starts, empty for none
    bool mapFolderKept = false; // the restored profile had the folder's section
    // Whether each of the shell's own sections takes part in saves now.
    bool placementTakesPart = true;
    bool mapFolderTakesPart = true;
    Mode mode = Mode::start;

    PlatformWindow* htmlView = nullptr;
    KalmoWord keptScaleIntroduction = 0;
    KalmoWord keptScaleGetMap = 0;
    char* calibrationQuery = nullptr; // the map view keeps the address; freed when replaced

    std::string helpDirectory;    // empty in this system
    std::string traceDestination; // the user's log (diagnostics.h); empty: none

    std::atomic<int> stage{
        0}; // how far start-up came: 0 framework .. 4 done; read by the signal thread
};

ShellState& shell();

// The shell's own entry tables, static storage for the life of the process.
using ShellTables = ApplicationTables;

ShellTables& tables();

inline Performer* component(ComponentIndex index) { return shell().components[index]; }

} // namespace orvik
