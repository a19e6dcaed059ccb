// The six modes: what each shows and configures on entry and exit, and the events it acts on.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "database/quoted_text.h"
#include "orvik/map_view_bits.h"
#include "orvik/text.h"
#include "diagnostics.h"
#include "receiver_dialog.h"
#include "shell.h"
#include "shell_records.h"

namespace orvik {
namespace {

KalmoWord word(const void* address) { return reinterpret_cast<KalmoWord>(address); }

// The sender is compared as an address with the shell's own event performer. acceptable() uses the
// answer to keep a mode from acting on events the shell itself sent.
bool fromShell(const Event* event) { return event->sender == word(shell().eventPerformer); }

// One row of modeTable. switchMode() and handleEvent() call these pointers without a null test, so
// a mode with nothing to do on leaving or for events must name nothing or noEvents.
struct ModeHandlers {
    void (*enter)(KalmoWord argument);
    void (*leave)(KalmoWord argument);
    void (*event)(const Event* event);
};

void nothing(KalmoWord) {}
void noEvents(const Event*) {}

// ---- start and exit ----

void enterStart(KalmoWord) {
    // Start is a mode passed through: its entry switches on at once, so this call is nested in
    // enterInitialMode(). newProfile is true when restoreProfile() found no profile to restore.
    switchMode(shell().newProfile ? Mode::introduction : Mode::map, 0, 0);
}

// The window is asked to close by message. Events that still arrive in this mode are dropped by
// noEvents.
void enterExit(KalmoWord) { messageSend(shell().window, messageClose, 0, 0); }

// ---- map ----

void enterMap(KalmoWord) {
    // Other modes leave their own menus, specifications and flags in the components, so entry sets
    // the map mode's values again instead of relying on what was there before.
    putConfig(componentMapView, config::viewerHide, 0);
    applyFullScreen();
    putConfig(componentMapView, config::tavloDecoration, decorationAll);
    putConfig(componentMapView, config::tavloAllowedActions, allowAllActions);
    // The maps' own scale before their entries arrive: a full view on arrival measures by it.
    putConfig(componentMapView, config::tavloDisplayCalibration, 0);
    // enterCalibration() sets this flag, the next one and the display calibration to 1; all three
    // must go back to 0 here.
    putConfig(componentMapView, config::tavloUseDefaultScale, 0);
    putConfig(componentMapView, config::tavloSelectionWithoutMap, 0);
    // The map view keeps the address it is given, so the text has to outlive this call; a string
    // literal does. It also takes the place of the query that calibration mode allocated.
    putConfig(componentMapView, config::tavloMapSpec, word("database:/map"));
    putConfig(componentMapView, config::tavloLAISpec, word("database:/lai"));
    putConfig(componentMapView, config::tavloMenu, word(&mapModeMapViewMenu));
    putConfig(componentMapView, config::tavloAnywhereMenu, word(&anywhereMenuForRecording()));
    putConfig(componentMapView, config::tavloDisableMenuItems, 0);
    putConfig(componentToolBar, config::dovraMenu, word(&mapModeToolBarMenu));
    putConfig(componentToolBar, config::dovraStatus, 0);
    putConfig(componentToolBar, config::dovraEnableInput, 0);
    putConfig(componentListView, config::quillanMenu, word(&listViewMenu));
    putConfig(componentListView, config::quillanListData, 0);
    putConfig(componentListView, config::quillanMoreRows, word(gpxRowQuery));
    putConfig(componentListView, config::quillanMoreRowsMenu, word(&gpxRowMenu));
    putConfig(componentListView, config::quillanDataSpec, word(&listDataSpecification));
    putConfig(componentListView, config::quillanDisableDelete, 0);
    redrawWindow();
}

void leaveMap(KalmoWord argument) {
    // The argument is switchMode()'s leaveArgument. The switches made in this file pass 0, which
    // leaves the map view showing while the tool bar and the list are hidden.
    if (argument != 0) putConfig(componentMapView, config::viewerHide, 1);
    fullScreenOff();
    putConfig(componentToolBar, config::viewerHide, 1);
    putConfig(componentListView, config::viewerHide, 1);
}

// Accepted from the shell too: the window procedure is their only sender.
bool fromWindowProcedure(const Event* event) {
    return event->code == eventTitleOk || event->code == eventHelpRequest;
}

// The class is tested first, because event codes are compared only within Orvik's own class. Of
// the shell's own events, just the two from the window procedure pass.
bool acceptable(const Event* event) {
    return event->eventClass == eventClassOrvik &&
           (!fromShell(event) || fromWindowProcedure(event));
}

void mapEvent(const Event* event) {
    if (!acceptable(event)) return;
    switch (event->code) {
    case eventFullScreenToggle:
        shell().fullScreen = !shell().fullScreen;
        applyFullScreen();
        break;
    case eventMenuCommand:
        // For a menu command the payload is the command number itself, whereas eventItemMenuEntry
        // below carries the address of a record.
        switch (event->payload) {
        case commandGetMap: switchMode(Mode::getMap, 0, 0); break;
        case commandExit: switchMode(Mode::exit, 0, 0); break;
        case commandIntroduction: switchMode(Mode::introduction, 0, 0); break;
        case commandHelp: showHelp("Main_Contents"); break;
        case commandReceiver: openReceiverDialog(); break;
        case commandGetTrack: openTrackFile(); break;
        case commandExportTrack: exportTracks(); break;
        case commandWaypoints: showWaypointsDialog(); break;
        default: break;
        }
        break;
    case eventItemMenuEntry: {
        const auto* command = reinterpret_cast<const ItemCommandRecord*>(event->payload);
        if (command == nullptr) break;
        // The rows of GPX data get the first look at the command. A true answer means it has been
        // dealt with, so the empty branch is there to end the chain.
        if (gpxRowCommand(static_cast<int>(command->command), command->item)) {
        } else if (command->command == commandRecordTrack) {
            toggleRecordTrack();
        } else if (command->command == commandMarkPosition) {
            markPressedPoint(command->x, command->y);
        } else if (command->command == commandJumpTo) {
            sendEvent(eventJumpToMap, command->item);
        } else if (command->command == commandListCalibrate ||
                   command->command == commandMapCalibrate) {
            // The record may live on the stack because switchMode() runs enterCalibration() before
            // it returns. With byItem 1 the second value is the map's id: item 7 ends up as the
            // filter "id=7".
            const CalibrationArgument argument{1, command->item};
            switchMode(Mode::calibration, 0, word(&argument));
        }
        break;
    }
    case eventHelpRequest: showHelp("mainView"); break;
    case eventExitRequest: switchMode(Mode::exit, 0, 0); break;
    default: break;
    }
}

// ---- introduction ----

void enterIntroduction(KalmoWord) {
    ShellState& s = shell();
    putConfig(componentToolBar, config::viewerHide, 0);
    putConfig(componentToolBar, config::dovraMenu, 0);
    putConfig(componentToolBar, config::dovraStatus, 0);
    // The scale must be read before the next line sets it to 0, since leaveIntroduction() puts
    // this value back. Get-map mode keeps its own copy in keptScaleGetMap.
    s.keptScaleIntroduction = getConfig(componentToolBar, config::dovraScale);
    putConfig(componentToolBar, config::dovraScale, 0);
    putConfig(componentToolBar, config::dovraEnableInput, 0);
    s.newProfile = false;
    // The map view hides the main window until the map mode shows it; the page needs it now.
    windowShow(s.window, 1);
    // Entry and exit both call this same toggle, so the calls must stay paired; one more or one
    // fewer would turn the page's state round for later visits.
    toggleIntroduction();
    showOkButton(true);
}

void leaveIntroduction(KalmoWord) {
    putConfig(componentToolBar, config::dovraScale, shell().keptScaleIntroduction);
    showOkButton(false);
    toggleIntroduction();
}

// OK is sent by the window procedure and so comes from the shell itself. The class and code are
// therefore tested directly, and other events leave the introduction open.
void introductionEvent(const Event* event) {
    if (event->eventClass == eventClassOrvik && event->code == eventTitleOk)
        switchMode(Mode::map, 0, 0);
}

// ---- get map ----

void enterGetMap(KalmoWord) {
    ShellState& s = shell();
    putConfig(componentToolBar, config::dovraMenu, 0);
    putConfig(componentToolBar, config::dovraStatus, 0);
    s.keptScaleGetMap = getConfig(componentToolBar, config::dovraScale);
    putConfig(componentToolBar, config::dovraScale, 0);
    putConfig(componentToolBar, config::dovraEnableInput, 0);
    // The dialog answers from inside this event, so the next mode is entered before it
    // returns: nothing may follow it.
    sendEvent(eventOpenMapDialog, 0);
}

// Runs inside the nested switch that the dialog's answer causes, while enterGetMap() has not yet
// returned. The scale it restores was stored before the dialog was opened.
void leaveGetMap(KalmoWord) {
    putConfig(componentToolBar, config::dovraScale, shell().keptScaleGetMap);
}

// Builds the address by which the map is loaded and later looked up: "maps\a.png" becomes
// "file:maps/a.png". Apart from backslashes the UTF-8 text is unchanged; nothing is
// percent-encoded. The caller has already ruled out a null path.
std::string fileUrl(const char16_t* path) {
    std::string url = "file:" + orvik::text::toUtf8(path);
    for (char& c : url) {
        if (c == '\\') c = '/';
    }
    return url;
}

// A map that came with its own calibration is kept as it is unless the user calibrates it
// anew; a calibration file that was refused is named, and the map calibrates from scratch.
bool keepFoundCalibration() {
    // This is asked of the Database after a successful load. False sends loadChosenMap() on to
    // calibration mode, and it covers three cases: a refused calibration file, no calibration
    // file, and the user choosing to calibrate.
    const auto* problems = reinterpret_cast<const char*>(
        getConfig(componentDatabase, config::databaseCalibrationProblems));
    if (problems != nullptr && *problems != '\0') {
        std::string message =
            "The calibration beside this map could not be used, so the map "
            "has the default calibration:\n";
        message += problems;
        while (!message.empty() && message.back() == '\n') message.pop_back();
        showError(message.c_str());
        return false;
    }
    const auto* file = reinterpret_cast<const char*>(
        getConfig(componentDatabase, config::databaseCalibrationFile));
    if (file == nullptr || *file == '\0') return false;
    const std::u16string text =
        orvik::text::toUtf16(("The map is calibrated by " + std::string(file) + ".").c_str());
    const char16_t* const buttons[] = {u"Keep", u"Calibrate"};
    // The buttons are numbered from 1, so 2 is "Calibrate". Any other answer keeps the calibration
    // that was found.
    return messageBoxChoose(shell().window, text.c_str(), u"Orvik", messageBoxIconQuestion, buttons,
                            2) != 2;
}

// What the user is told of a map that did not load: the cause where the picture said it.
std::string loadFailureText(const LoadMapRequest& request) {
    // The picture's width and height are used for the too-large case alone. A failure without a
    // listed cause gets the general text about memory.
    switch (static_cast<int>(request.pictureFailure)) {
    case imageFailureNotAPicture: return "Failed to load map: not a picture Orvik can read.";
    case imageFailureDamaged: return "Failed to load map: the file is damaged or cut short.";
    case imageFailureTooLarge:
        return "Failed to load map: too large: " + std::to_string(request.pictureWidth) + " x " +
               std::to_string(request.pictureHeight) + " (the limit is 10000 px a side).";
    case imageFailureNoMemory: return "Failed to load map: not enough memory.";
    default: return "Failed to load map (memory too low?)";
    }
}

// Runs the whole load and then leaves get-map mode on each path: to the map when there is no path,
// the load failed or a found calibration is kept, and otherwise to calibration.
void loadChosenMap(const char16_t* path) {
    if (path == nullptr) {
        switchMode(Mode::map, 0, 0);
        return;
    }
    // Done before loading, so the folder is remembered for the next dialog even when this map
    // turns out to be unreadable.
    noteChosenMap(path);
    char* url = strdup(fileUrl(path).c_str());
    // Without a url or a signal no load is requested, and result stays kalmoFailed, so the code
    // below takes the failure branch.
    KalmoSyncSignal* signal = url != nullptr ? createSyncSignal(0, 0) : nullptr;
    int result = kalmoFailed;
    LoadMapRequest request{"map", url, signal, kalmoFailed, 0, 0, 0};
    if (signal != nullptr) {
        systemSetBusyCursor(1);
        sendEvent(eventLoadMap, word(&request));
        // The request is on this function's stack and its answer is read just below, so the signal
        // must be received before the record is used and the signal deleted.
        receiveSyncSignal(-1, signal);
        systemSetBusyCursor(0);
        deleteSyncSignal(signal);
        result = static_cast<int>(request.result);
    }
    if (result == kalmoOk && keepFoundCalibration()) {
        // As after a calibration's OK: the map, not the place the view was at.
        putConfig(componentMapView, config::tavloShowMap, word(url));
        switchMode(Mode::map, 0, 0);
    } else if (result == kalmoOk) {
        // With byItem 0 the second value is the address of the url, because the new map is looked
        // up by its source and not by an id.
        const CalibrationArgument argument{0, word(url)};
        switchMode(Mode::calibration, 0, word(&argument));
    } else {
        // The url is null when its copy could not be made, and the log then shows "?" in its
        // place.
        logProblem(std::string("the map ") + (url != nullptr ? url : "?") + " failed to load: " +
                   (result == kalmoNotHandled ? "its name holds a line break or carriage return"
                                              : "the Database answered " + std::to_string(result) +
                                                    " (unreadable picture or memory too low)"));
        // The Database refuses (-8) a name that it could not keep in the profile.
        showError(result == kalmoNotHandled
                      ? "Can't add this map: its file name holds a line break or carriage "
                        "return, which the profile cannot keep. Rename the file and try again."
                      : loadFailureText(request).c_str());
        switchMode(Mode::map, 0, 0);
    }
    // Freed last: enterCalibration() reads the url through the argument during switchMode(), and
    // the log text uses it too.
    std::free(url);
}

void getMapEvent(const Event* event) {
    if (!acceptable(event)) return;
    switch (event->code) {
    case eventFileChosen: loadChosenMap(reinterpret_cast<const char16_t*>(event->payload)); break;
    case eventDialogCancelled: switchMode(Mode::map, 0, 0); break;
    case eventHelpRequest: showHelp("loadingMaps"); break;
    default: break;
    }
}

// ---- calibration ----

// Of the popup menu's own entries only "Full View of Map" stays usable while calibrating.
constexpr int calibrationGreyedEntries = menuEntryShowAll | menuEntryFullScreen |
                                         menuEntryBackground | menuEntryForeground |
                                         menuEntryJumpToAvatar | menuEntryFollowAvatar;

// Returns a copy that the caller must free, or null when memory runs out. Id 7 gives
// "database:/map?filter=id=7"; a url is quoted first, so that its characters cannot be taken for
// part of the query.
char* calibrationQuery(const CalibrationArgument& argument) {
    std::string query;
    if (argument.byItem != 0) {
        query = "database:/map?filter=id=" + std::to_string(static_cast<int>(argument.mapOrUrl));
    } else {
        const auto* url = reinterpret_cast<const char*>(argument.mapOrUrl);
        query =
            "database:/map?filter=source=" + database::quotedForQuery(url != nullptr ? url : "");
    }
    return strdup(query.c_str());
}

void enterCalibration(KalmoWord argumentWord) {
    ShellState& s = shell();
    const auto* argument = reinterpret_cast<const CalibrationArgument*>(argumentWord);
    if (argument == nullptr) return;
    // The view's state is saved before anything below changes it; leaveCalibration() restores it.
    // Moving this further down would save calibration's settings as the user's.
    if (tables().application.saveState != nullptr && s.components[componentMapView] != nullptr)
        tables().application.saveState(s.controlPerformer, s.components[componentMapView]);
    putConfig(componentMapView, config::viewerHide, 0);
    putConfig(componentToolBar, config::viewerHide, 0);
    putConfig(componentMapView, config::tavloDecoration, decorationNorth);
    putConfig(componentMapView, config::tavloAllowedActions, allowAllActions);
    char* query = calibrationQuery(*argument);
    if (query == nullptr) return;
    // The new text is handed over before the old one is freed, so the map view is not left holding
    // a freed address in between.
    putConfig(componentMapView, config::tavloMapSpec, word(query));
    // The map view keeps the address, so the text lives until the next one replaces it.
    std::free(s.calibrationQuery);
    s.calibrationQuery = query;
    putConfig(componentMapView, config::tavloLAISpec, 0);
    putConfig(componentMapView, config::tavloMenu, word(&calibrationMapViewMenu));
    putConfig(componentMapView, config::tavloAnywhereMenu, 0);
    // The bits name the entries to grey. enterMap() sets the mask back to 0, which makes them
    // usable again.
    putConfig(componentMapView, config::tavloDisableMenuItems, calibrationGreyedEntries);
    putConfig(componentMapView, config::tavloDisplayCalibration, 1);
    putConfig(componentMapView, config::tavloUseDefaultScale, 1);
    putConfig(componentMapView, config::tavloSelectionWithoutMap, 1);
    // A map picked by its id is jumped to; one that has just been loaded comes with byItem 0 and
    // gets no jump event.
    if (argument->byItem != 0) sendEvent(eventJumpToMap, argument->mapOrUrl);
    putConfig(componentToolBar, config::dovraMenu, word(&calibrationToolBarMenu));
    putConfig(componentToolBar, config::dovraStatus, 0);
    putConfig(componentToolBar, config::dovraEnableInput, 1);
    showOkButton(true);
    redrawWindow();
}

// Runs before the next mode's entry, so enterMap() applies its own settings on top of the restored
// state. Both OK and the leave key come through here.
void leaveCalibration(KalmoWord) {
    ShellState& s = shell();
    if (tables().application.restoreState != nullptr && s.components[componentMapView] != nullptr)
        tables().application.restoreState(s.controlPerformer, s.components[componentMapView]);
    showOkButton(false);
}

void calibrationEvent(const Event* event) {
    if (event->eventClass != eventClassOrvik) return;
    if (event->code == eventTitleOk) {
        // The store event goes out while calibration is still the current mode. Switching first
        // would restore the saved view state before the calibration was stored.
        sendEvent(eventStoreCalibration, 0);
        switchMode(Mode::map, 0, 0);
        return;
    }
    if (!acceptable(event)) return;
    if (event->code == eventItemMenuEntry) {
        const auto* command = reinterpret_cast<const ItemCommandRecord*>(event->payload);
        // The record's address is passed on as it came, so whoever receives the event reads the
        // same item and command.
        if (command != nullptr && command->command == commandEditSample)
            sendEvent(eventOpenCalibration, event->payload);
    } else if (event->code == eventHelpRequest) {
        showHelp("calibration");
    }
}

// Indexed by the numeric value of Mode, so the rows must stand in the order of its enumerators,
// and a new mode needs its row at the matching place.
const ModeHandlers modeTable[] = {
    {enterStart, nothing, noEvents},
    {enterExit, nothing, noEvents},
    {enterMap, leaveMap, mapEvent},
    {enterIntroduction, leaveIntroduction, introductionEvent},
    {enterGetMap, leaveGetMap, getMapEvent},
    {enterCalibration, leaveCalibration, calibrationEvent},
};

const ModeHandlers& handlersOf(Mode mode) { return modeTable[static_cast<int>(mode)]; }

} // namespace

// The old mode's leave runs before the new mode's enter, and s.mode is set between them, so that
// events and switches arising during entry find the new mode. Entries may switch again: with a new
// profile, start's entry calls this for the introduction. Nothing may therefore touch s.mode after
// enter returns, as it would overwrite the mode reached by the inner call.
void switchMode(Mode mode, KalmoWord leaveArgument, KalmoWord enterArgument) {
    ShellState& s = shell();
    handlersOf(s.mode).leave(leaveArgument);
    s.mode = mode;
    handlersOf(mode).enter(enterArgument);
}

// Does not go through switchMode(), as there is no earlier mode to leave. The mode is set first
// because start's entry switches away from it immediately.
void enterInitialMode() {
    shell().mode = Mode::start;
    handlersOf(Mode::start).enter(0);
}

// Keyboard commands depend on the mode: opening a map works from the map mode, leaving works from
// calibration, and zooming is sent on whatever the mode.
void desktopCommand(int command) {
    ShellState& s = shell();
    switch (command) {
    case commandGetMapKey:
        if (s.mode == Mode::map) switchMode(Mode::getMap, 0, 0);
        break;
    case commandZoomInKey:
    case commandZoomOutKey:
        // Coarse steps, the tool bar's ++ and --; in is the smaller denominator.
        sendEvent(command == commandZoomInKey ? eventScaleStepDown : eventScaleStepUp, 0);
        break;
    case commandLeaveKey:
        // Leaving without OK stores nothing: the map keeps the calibration it had.
        if (s.mode == Mode::calibration) switchMode(Mode::map, 0, 0);
        break;
    default: break;
    }
}

// The handler is chosen before it runs, so a switch made inside it takes effect for later events.
// The answer is kalmoOk even for a null event or one the mode ignores.
int handleEvent(const Event* event) {
    if (event == nullptr) return kalmoOk;
    handlersOf(shell().mode).event(event);
    return kalmoOk;
}

} // namespace orvik
