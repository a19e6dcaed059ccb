// Start-up stage 2: the seven plug-ins, loaded from the program directory, configured, joined
// and started in their order.
#include <cstdio>
#include <span>
#include <string>

#include "orvik/text.h"
#include "diagnostics.h"
#include "shell.h"
#include "shell_records.h"

namespace orvik {
namespace {

// Values handed over at load time; the components keep their addresses for good.
struct LoadValues {
    GeometryPointRecord mapViewPosition{};
    GeometryPointRecord mapViewSize{};
    GeometryPointRecord listViewPosition{};
    GeometryPointRecord listViewSize{};
    ScaleRecord scale{{1, 200000, 800000000, 1000}};
};

// Static, so the addresses put into the configuration pairs stay valid after startComponents has
// returned.
LoadValues& loadValues() {
    static LoadValues values;
    return values;
}

// The header is given its kind and type before the two scalars are set. The callers pass left and
// top for a point, width and height for a size.
void setScreenObject(GeometryPointRecord& record, int kind, int first, int second) {
    geometryInitObject(&record.header, kind, geometryTypeScreen);
    geometrySetScalar(&record.header, 0, first);
    geometrySetScalar(&record.header, 1, second);
}

KalmoWord address(const void* value) { return reinterpret_cast<KalmoWord>(value); }

// A role number that stands for the roles the component offers.
constexpr int offeredRoles = -1;

// An instance to join and the role to take in it. A default Join ends a plan's list.
struct Join {
    // instanceCount is no real instance, so it can mark the end of a list.
    InstanceIndex instance = instanceCount;
    int role = offeredRoles;
};

struct ComponentPlan {
    const char* name;
    ComponentIndex index;
    std::span<const ComponentConfigPair> pairs;
    // The longest plan uses five entries, which leaves a default Join at the end of every list.
    Join joins[6];
};

// Joins the component to one instance, which yields a performer, then registers that performer for
// its roles. Only a join without a performer counts as a failure.
int joinComponent(Performer* component, const Join& join) {
    ShellState& s = shell();
    InteractionInstance* instance = s.instances[join.instance];
    const int* offered = nullptr;
    int offeredCount = 0;
    Performer* performer =
        tables().application.join(s.controlPerformer, component, instance, &offered, &offeredCount);
    if (performer == nullptr) return kalmoFailed;
    // A role named in the plan replaces the offered ones: {instancePassing, 1} registers role 1
    // alone, while {instanceEvents} registers each role the component offers.
    const int* roles = join.role != offeredRoles ? &join.role : offered;
    const int count = join.role != offeredRoles ? 1 : offeredCount;
    // A full role is refused and ignored: the file device asks for the positioning device's.
    for (int i = 0; roles != nullptr && i < count; ++i)
        registerPerformer(instance, roles[i], performer);
    // The comparison works because load has already filled the component's slot in the shell's
    // state. The performer kept here is the file device's one for persistence.
    if (join.instance == instancePersistence && component == s.components[componentFileDevice])
        s.profileDevice = performer;
    return kalmoOk;
}

void reportLoadFailure(const char* name, int result) {
    const std::string text = std::string("orvik: the plug-in ") + name +
                             " could not be loaded from " + shell().programDirectory + " (" +
                             std::to_string(result) + ")\n";
    // Orvik cannot start without it: said on standard error whatever ORVIK_DEBUG is, and kept
    // in the log.
    std::fputs(text.c_str(), stderr);
    // The log gets the text without its final newline.
    logProblem(text.substr(0, text.size() - 1));
}

} // namespace

// Takes each plug-in through load, joins and start before turning to the next, and stops at the
// first failure, whose code is returned. The window must exist already, because the first
// positions and sizes come from its client area.
int startComponents() {
    ShellState& s = shell();
    LoadValues& v = loadValues();
    PlatformRect client{};
    windowGetClientRect(s.window, &client);
    setScreenObject(v.mapViewPosition, geometryKindPoint, client.left, client.top);
    setScreenObject(v.mapViewSize, geometryKindSize, client.right - client.left,
                    client.bottom - client.top);
    // The list begins 60 wide at the right edge: in a client area from 0 to 480 its left side is
    // at 420.
    setScreenObject(v.listViewPosition, geometryKindPoint, client.right - 60, client.top);
    setScreenObject(v.listViewSize, geometryKindSize, 60, 80);

    static ComponentConfigPair mapViewPairs[] = {
        {config::viewerPosition, 0},
        {config::viewerSize, 0},
        {config::viewerHide, 1},
        {config::viewerVisibilityLevel, 1},
        {config::tavloDecoration, 0},
        {config::tavloScaleMin, 1000},
        {config::tavloScaleMax, 800000000},
        {config::tavloAllowedActions, 0},
        {config::tavloMapSpec, 0},
        {config::tavloLAISpec, 0},
    };
    // These indexes rely on the order of the pairs above: position first, size second. A pair
    // inserted before them would send the addresses to the wrong keys.
    mapViewPairs[0].value = address(&v.mapViewPosition);
    mapViewPairs[1].value = address(&v.mapViewSize);
    static ComponentConfigPair toolBarPairs[] = {
        {config::viewerPosition, 0}, {config::viewerSize, 0},
        {config::viewerHide, 1},     {config::viewerVisibilityLevel, 1},
        {config::dovraMenu, 0},      {config::dovraStatus, 0},
        {config::dovraScale, 0},
    };
    // Index 6 is dovraScale, the last pair; the tool bar's position and size stay 0.
    toolBarPairs[6].value = address(&v.scale);
    static ComponentConfigPair listViewPairs[] = {
        {config::viewerPosition, 0},        {config::viewerSize, 0},  {config::viewerHide, 1},
        {config::viewerVisibilityLevel, 1}, {config::quillanMenu, 0}, {config::quillanDataSpec, 0},
    };
    listViewPairs[0].value = address(&v.listViewPosition);
    listViewPairs[1].value = address(&v.listViewSize);
    static const ComponentConfigPair openMapPairs[] = {
        {config::viewerPosition, 0},
        {config::viewerSize, 0},
        {config::viewerHide, 1},
        {config::viewerVisibilityLevel, 1},
    };

    // The order is the loading order and matches ComponentIndex. Nimbra comes before Felmar, so it
    // is registered first for role 1 of the passing instance, which both ask for.
    const ComponentPlan plans[componentCount] = {
        {"Nimbra",
         componentPositioning,
         {},
         {{instanceLogging}, {instanceEvents}, {instancePassing, 1}, {instancePersistence, 2}}},
        {"Felmar",
         componentFileDevice,
         {},
         {{instanceLogging}, {instanceEvents}, {instancePassing, 1}, {instancePersistence}}},
        {"Database",
         componentDatabase,
         {},
         {{instanceLogging},
          {instanceEvents},
          {instanceSharing, 1},
          {instancePassing, 0},
          {instancePersistence, 2}}},
        {"Tavlo",
         componentMapView,
         mapViewPairs,
         {{instanceLogging},
          {instanceDrawing},
          {instanceEvents},
          {instanceSharing, 0},
          {instancePersistence, 2}}},
        {"Dovra",
         componentToolBar,
         toolBarPairs,
         {{instanceLogging}, {instanceDrawing}, {instanceEvents}}},
        {"Quillan",
         componentListView,
         listViewPairs,
         {{instanceLogging}, {instanceDrawing}, {instanceEvents}, {instanceSharing, 0}}},
        {"Stiva",
         componentOpenMap,
         openMapPairs,
         {{instanceLogging}, {instanceDrawing}, {instanceEvents}}},
    };

    systemSetBusyCursor(1);
    int result = kalmoOk;
    for (const ComponentPlan& plan : plans) {
        // Points straight into the shell's state, so the component is visible there as soon as
        // load returns, before its joins.
        Performer** handle = &s.components[plan.index];
        result = tables().application.load(s.controlPerformer, plan.name,
                                           s.programDirectory.c_str(), plan.pairs.data(),
                                           static_cast<int>(plan.pairs.size()), handle);
        // A load that reports success but leaves no component is treated as a failure, since the
        // joins and the start need the handle.
        if (result == kalmoOk && *handle == nullptr) result = kalmoUnavailable;
        if (result != kalmoOk) {
            reportLoadFailure(plan.name, result);
            break;
        }
        // Ends at the first default Join or at the first join that fails.
        for (const Join& join : plan.joins) {
            if (join.instance == instanceCount || result != kalmoOk) break;
            result = joinComponent(*handle, join);
        }
        // Started only once all its joins have succeeded, so a component never runs with part of
        // its performers.
        if (result == kalmoOk) result = tables().application.start(s.controlPerformer, *handle);
        if (result != kalmoOk) break;
    }
    // Failures leave the loop by break and not by return, so the busy cursor is taken down on
    // every path.
    systemSetBusyCursor(0);
    if (result != kalmoOk) return result;
    // Comes after the loop because the tracks are handed to the Database and the map view, which
    // must be running by then.
    startTracks();
    redrawWindow();
    return kalmoOk;
}

} // namespace orvik
