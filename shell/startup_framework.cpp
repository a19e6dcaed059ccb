// Start-up stage 0: Kalmo, the seven instances and the shell's performers in them.
#include <initializer_list>

#include "diagnostics.h"
#include "shell.h"

namespace orvik {
namespace {

// Brings up the seven interaction instances in the order of InstanceIndex and registers the
// shell's performers in them. For each instance the handlers are first written into the shared
// entry tables, then a performer is generated with those tables' addresses, then it is registered
// in its roles. Instances and performers are kept in the shell's state record for the later
// stages. The first step that fails ends the stage with kalmoFailed, and what was made until then
// stays in the record. Signals the shell does not act on get handlers that just answer kalmoOk.
int ignoreComponentNotification(Performer*, Performer*, KalmoWord) { return kalmoOk; }
int ignoreAreaRefusal(Performer*, Performer*) { return kalmoOk; }
int ignoreLevelRefusal(Performer*, Performer*) { return kalmoOk; }
int ignoreSharingSignal(Performer*, KalmoWord) { return kalmoOk; }
int ignorePassingSignal(Performer*, KalmoWord) { return kalmoOk; }
// Reports success with a null text, so the caller does not read a pointer left unset; the caller
// may also pass no place for the text.
int saveNothing(Performer*, char** text) {
    if (text != nullptr) *text = nullptr;
    return kalmoOk;
}
int restoreNothing(Performer*, const char*) { return kalmoOk; }

// A drawer's redraw request: the rectangle's corners are inclusive, the window's exclusive.
int redrawRequest(Performer*, const GeometryObject* area) {
    // The drawing performer exists from stage 0 but the window only from stage 1, so a request may
    // come before there is anything to redraw.
    PlatformWindow* window = shell().window;
    if (window == nullptr) return kalmoOk;
    // An area that is missing, untyped or no rectangle has no corners to convert, so the whole
    // window is redrawn: more than was asked, but not less.
    if (area == nullptr || area->type == nullptr || area->kind != geometryKindRectangle) {
        windowInvalidate(window, nullptr, 0);
        return kalmoOk;
    }
    // A rectangle from x 10 to 19 covers ten pixels and becomes left 10, right 20; without the
    // added 1 its last column and row would stay stale.
    const PlatformRect rect{static_cast<int>(geometryGetScalar(area, 0)),
                            static_cast<int>(geometryGetScalar(area, 1)),
                            static_cast<int>(geometryGetScalar(area, 2)) + 1,
                            static_cast<int>(geometryGetScalar(area, 3)) + 1};
    windowInvalidate(window, &rect, 0);
    return kalmoOk;
}

// Passes handleEvent's result back unchanged, so the distributor sees the answer of the shell's
// own handling.
int receiveEvent(Performer*, const Event* event) { return handleEvent(event); }

// Stores the result even when it is null, so the slot shows what happened; the caller has to test
// the returned pointer before using it.
InteractionInstance* produce(InstanceIndex index, const char* name, KalmoWord argument) {
    InteractionInstance* instance = produceInteractionInstance(name, argument);
    shell().instances[index] = instance;
    return instance;
}

// Registers the performer in each of the roles; false for a performer that was not made.
bool registerIn(InteractionInstance* instance, Performer* performer,
                std::initializer_list<int> roles) {
    // Testing here lets the caller pass a generator's result straight in and check one bool for
    // both steps.
    if (performer == nullptr) return false;
    for (int role : roles) registerPerformer(instance, role, performer);
    return true;
}

} // namespace

int startFramework() {
    ShellState& s = shell();
    ShellTables& t = tables();
    // The second initialisation is not tried when the first one fails, since || stops there.
    if (initConcurrency() != kalmoOk || initInteractionManagement() != kalmoOk) return kalmoFailed;

    InteractionInstance* logging = produce(instanceLogging, "logging", 0);
    if (logging == nullptr) return kalmoFailed;
    s.logger = generateLogger(logging);
    if (!registerIn(logging, s.logger, {0})) return kalmoFailed;
    // The generator gets the controller table that the setDestination and setLevel calls below go
    // through, so it has to run before them.
    s.loggingPerformer = generateLoggingPerformer(logging, "AppMainLoggingPerformer", 0, nullptr,
                                                  &t.loggingController, &t.loggingWriter);
    if (!registerIn(logging, s.loggingPerformer, {1, 2})) return kalmoFailed;
    // Failures the user needs to see go to the log; with no home for it the empty
    // destination is refused and nothing is written.
    if (s.traceDestination.empty()) s.traceDestination = prepareLogDestination();
    loggerBoundTrace(s.logger, logBound);
    t.loggingController.setDestination(s.loggingPerformer, s.traceDestination.c_str());
    t.loggingController.setLevel(s.loggingPerformer, 10);

    InteractionInstance* control = produce(instanceControl, "componentCtrlAndConf", 0);
    if (control == nullptr) return kalmoFailed;
    s.loader = generateLoader(control);
    t.application.componentNotification = ignoreComponentNotification;
    t.application.applicationConfig = applicationConfiguration;
    s.controlPerformer = generateComponentCtrlAndConfPerformer(
        control, "AppMainComponentCtrlAndConfPerformer", 0, &t.application, nullptr, nullptr);
    // Both performers are checked before either is registered, so a failure of one leaves neither
    // of them in the instance.
    if (s.loader == nullptr || s.controlPerformer == nullptr) return kalmoFailed;
    registerPerformer(control, 2, s.loader);
    registerPerformer(control, 0, s.controlPerformer);

    InteractionInstance* drawing = produce(instanceDrawing, "drawing", 2);
    if (drawing == nullptr) return kalmoFailed;
    t.host.areaRefusalHandler = ignoreAreaRefusal;
    t.host.levelRefusalHandler = ignoreLevelRefusal;
    t.host.redrawRequestHandler = redrawRequest;
    s.drawingPerformer =
        generateDrawingPerformer(drawing, "AppMainDrawingPerformer", 0, &t.host, nullptr);
    if (!registerIn(drawing, s.drawingPerformer, {0})) return kalmoFailed;

    InteractionInstance* events = produce(instanceEvents, "eventDistribution", 2);
    if (events == nullptr) return kalmoFailed;
    t.receiver.eventHandler = receiveEvent;
    s.eventPerformer = generateEventDistributionPerformer(
        events, "AppMainEventDistributionPerformer", 0, &t.sender, &t.receiver);
    // One performer takes both roles, with a sender and a receiver table: the shell's own events
    // go out under it, and incoming ones reach receiveEvent through it.
    if (!registerIn(events, s.eventPerformer, {0, 1})) return kalmoFailed;

    InteractionInstance* sharing = produce(instanceSharing, "dataTransportBySharing", 0);
    if (sharing == nullptr) return kalmoFailed;
    t.sharingController.signalHandler = ignoreSharingSignal;
    s.sharingPerformer =
        generateDataTransportBySharingPerformer(sharing, "AppMainDataTransportBySharingPerformer",
                                                0, nullptr, nullptr, &t.sharingController);
    if (!registerIn(sharing, s.sharingPerformer, {2})) return kalmoFailed;

    InteractionInstance* passing = produce(instancePassing, "dataTransportByPassing", 0);
    if (passing == nullptr) return kalmoFailed;
    t.passingController.signalHandler = ignorePassingSignal;
    s.passingPerformer =
        generateDataTransportByPassingPerformer(passing, "AppMainDataTransportByPassingPerformer",
                                                0, nullptr, nullptr, &t.passingController);
    if (!registerIn(passing, s.passingPerformer, {2})) return kalmoFailed;

    InteractionInstance* persistence = produce(instancePersistence, "persistence", 0);
    if (persistence == nullptr) return kalmoFailed;
    t.participant.saveHandler = saveNothing;
    t.participant.restoreHandler = restoreNothing;
    s.persistencePerformer = generatePersistencePerformer(
        persistence, "AppMainPersistencePerformer", 0, &t.initiator, nullptr, &t.participant);
    // The main performer takes role 0 with the initiator table. The two after it take role 2 with
    // a participant table each, so the window's placement and the map folder are saved and
    // restored apart from one another.
    if (!registerIn(persistence, s.persistencePerformer, {0})) return kalmoFailed;
    s.placementPerformer = generatePersistencePerformer(persistence, "orvikWindow", 0, nullptr,
                                                        nullptr, &placementParticipant());
    if (!registerIn(persistence, s.placementPerformer, {2})) return kalmoFailed;
    s.mapFolderPerformer = generatePersistencePerformer(persistence, "orvikOpenMap", 0, nullptr,
                                                        nullptr, &mapFolderParticipant());
    if (!registerIn(persistence, s.mapFolderPerformer, {2})) return kalmoFailed;
    // Set last, so a non-null value also means that every registration above went through.
    s.persistenceInstance = persistence;
    return kalmoOk;
}

} // namespace orvik
