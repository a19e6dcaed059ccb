// The shell's operations, by the file that holds them.
#pragma once

#include <cstdint>
#include <string>

#include "kalmo.h"
#include "orvik/config_keys.h"
#include "orvik/records.h"
#include "platform/platform.h"
#include "shell_state.h"

namespace orvik {

// ---- start-up, run and shutdown (startup_*.cpp, run.cpp) ----
int startFramework();  // stage 0
int startMainWindow(); // stage 1
int startComponents(); // stage 2
int runMessageLoop();
int shutDown(bool skipSaving);
// The whole program: start-up, initial mode, loop, shutdown; the exit code.
int runShell(int showCommand);

// The answer to componentGetConfig(component, 1, key).
KalmoWord applicationConfiguration(Performer* application, Performer* component, const char* key);

// ---- profile (profile.cpp) ----
int restoreProfile();
// The user's documents folder, without a trailing separator; empty when unknown.
std::string documentsFolder();
// A save that fails is reported with its reason; the user retries, saves elsewhere, or gives
// the session's state up (the failure's code is answered then).
int saveProfile();

// ---- requests to components (requests.cpp) ----
void putConfig(ComponentIndex which, ConfigKey key, KalmoWord value);
KalmoWord getConfig(ComponentIndex which, ConfigKey key);
int sendEvent(KalmoWord code, KalmoWord payload);

// ---- window procedure and operations (window_*.cpp) ----
PlatformWord windowProcedure(PlatformWindow* window, unsigned message, PlatformWord first,
                             PlatformWord second);
// Key and stylus messages as events: false when the message makes none.
bool translateKey(unsigned message, PlatformWord first, PlatformWord second, KalmoWord* code,
                  KalmoWord* payload);
// Wheel, right and middle button messages (and moves while one of those is held) as pointer
// gestures; false when the message is none of those, for the stylus to take.
bool onDesktopPointer(unsigned message, PlatformWord first, PlatformWord second);
// A left press in the band left of the Maps list, and the drag and release that follow, set
// the list's width; false for every other message.
bool onMapsListEdge(unsigned message, PlatformWord second);
// The desktop's key commands (accelerators and Esc) in the present mode.
void desktopCommand(int command);
// The profile section of the window's placement (window_placement.cpp).
PersistenceParticipantTable& placementParticipant();
// The window's rectangle as the first start makes it, to tell a changed one by.
void notePlacementAtStart();
// A profile that had the section keeps it; one without it gains it only once the user
// sized or maximised the window or sized the list, so that it is otherwise written as before.
bool placementToBeSaved();
// The profile section of the Open Map dialog's folder (map_folder.cpp).
PersistenceParticipantTable& mapFolderParticipant();
// A map chosen in the dialog: its folder is where the next dialog starts, in this run and
// the next ones.
void noteChosenMap(const char16_t* path);
// A profile that had the section keeps it; one without it gains it once a map was chosen.
bool mapFolderToBeSaved();
// The Maps list at the window's right edge, at its kept width.
void placeMapsList();
// The window's present rectangle into windowRectangle, right and bottom inclusive.
void storeWindowRectangle(ShellState& s);
void fullScreenOn();
void fullScreenOff();
void applyFullScreen();
void showOkButton(bool show);
void toggleIntroduction();
void showHelp(const char* topic);
void showError(const char* text);
void redrawWindow();

// ---- tracks (tracks.cpp) ----
// The board, the recording's folder (orvik-tracks in the documents folder) and the switch,
// handed to the Database and the map view once they started, before the profile is restored.
void startTracks();
// What went wrong with the tracks (a journal that did not fold, a file that did not open).
void reportTrackProblems();
// Writes the recording's file whole and ends it, at the program's end.
void finishTracks();
// The Database stops reading the receiver's status, before the positioning plug-in goes.
void forgetReceiverStatus();
// The map mode's "tavloAnywhereMenu": Record Track (checked while on) and Mark Position.
const MenuDescription& anywhereMenuForRecording();
void toggleRecordTrack();
void openTrackFile();
void exportTracks();
// The dialog "Waypoints": each waypoint of orvik-tracks/waypoints.gpx in turn, to rename, jump
// to or delete, then each opened GPX file, to jump to or close.
void showWaypointsDialog(int firstShown = 0);
// The view's origin that puts the place (degrees, + north, + east) in its middle.
void centreViewOn(double latitude, double longitude);
// A command of the list's rows of waypoints and GPX files on the row's item: Jump To,
// Export…, Rename…; false for a command that is none of theirs.
bool gpxRowCommand(int command, KalmoWord item);
// The waypoints file the Database keeps; empty when there is no documents folder.
std::string waypointsFile();
// The receiver's last fix as a waypoint (Ctrl+M), or the point of the map view pressed for
// its menu.
void markPosition();
void markPressedPoint(std::int64_t x, std::int64_t y);

// ---- modes (modes.cpp) ----
void switchMode(Mode mode, KalmoWord leaveArgument, KalmoWord enterArgument);
void enterInitialMode();
int handleEvent(const Event* event);

} // namespace orvik
