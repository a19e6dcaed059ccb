// The configuration keys the shell and the plug-ins exchange through the control interaction:
// one constant per key, so that a mistyped key does not compile.
#pragma once

namespace orvik {

// A configuration key: the shell's put and get and the map view's reads take this type, not a
// text, and the program makes none but the constants below. It passes as its text wherever
// Kalmo takes a key.
struct ConfigKey {
    const char* text;
    constexpr operator const char*() const { return text; }
};

namespace config {

// Every viewer plug-in's, read with componentGetConfig(component, 0, key).
inline constexpr ConfigKey viewerPosition{"viewerPosition"};               // screen point
inline constexpr ConfigKey viewerSize{"viewerSize"};                       // screen size
inline constexpr ConfigKey viewerHide{"viewerHide"};                       // int
inline constexpr ConfigKey viewerVisibilityLevel{"viewerVisibilityLevel"}; // int

// The map view's.
inline constexpr ConfigKey tavloDecoration{"tavloDecoration"}; // DecorationBit set
inline constexpr ConfigKey tavloDisplayCalibration{"tavloDisplayCalibration"};
inline constexpr ConfigKey tavloUseDefaultScale{"tavloUseDefaultScale"};
inline constexpr ConfigKey tavloScale{"tavloScale"}; // not stored: the view's scale
inline constexpr ConfigKey tavloScaleMin{"tavloScaleMin"};
inline constexpr ConfigKey tavloScaleMax{"tavloScaleMax"};
inline constexpr ConfigKey tavloViewPosition{"tavloViewPosition"}; // not stored: the origin
// Put, not stored: a map's source text; the view shows that map in full (Full View of Map)
// once its entry is there, as after a calibration is stored. The text is copied at once.
inline constexpr ConfigKey tavloShowMap{"tavloShowMap"};
// Lines of the view's section of the profile after the five above, each only when it has
// something to say: "tavloBestMap=1" while the switch "Best Map" is on, and one
// "tavloMapOrder=foreground,<source>" or "tavloMapOrder=background,<source>" for each map the
// user put in front of or behind the others, front to back within each.
inline constexpr ConfigKey tavloBestMap{"tavloBestMap"};
inline constexpr ConfigKey tavloMapOrder{"tavloMapOrder"};
inline constexpr ConfigKey tavloMapSpec{"tavloMapSpec"};               // query text
inline constexpr ConfigKey tavloLAISpec{"tavloLAISpec"};               // query text
inline constexpr ConfigKey tavloAllowedActions{"tavloAllowedActions"}; // AllowedActionBit set
inline constexpr ConfigKey tavloSelectionWithoutMap{"tavloSelectionWithoutMap"};
inline constexpr ConfigKey tavloMenu{"tavloMenu"};                         // MenuDescription*
inline constexpr ConfigKey tavloDisableMenuItems{"tavloDisableMenuItems"}; // MapMenuEntryBit set
inline constexpr ConfigKey tavloTrailBoard{"tavloTrailBoard"}; // tracks::TrailBoard*, drawn over

// The tool bar's.
inline constexpr ConfigKey dovraMenu{"dovraMenu"};     // MenuDescription*
inline constexpr ConfigKey dovraStatus{"dovraStatus"}; // narrow text
inline constexpr ConfigKey dovraScale{"dovraScale"};   // ScaleRecord*
inline constexpr ConfigKey dovraEnableInput{"dovraEnableInput"};

// The tool bar's receiver status line, shown where no "dovraStatus" text is: narrow text, or
// null for none; like "dovraStatus", it stays valid while it is set.
inline constexpr ConfigKey dovraReceiverText{"dovraReceiverText"};

// How the map view draws the avatar (AvatarState in map_view_bits.h); 0, the default, draws it
// as the LAI record says, whatever the receiver does.
inline constexpr ConfigKey tavloAvatarState{"tavloAvatarState"};

// The positioning plug-in's: its const nimbra::ReceiverStatusReader*, never stored.
inline constexpr ConfigKey nimbraReceiverStatus{"nimbraReceiverStatus"};
// The receiver settings as the profile's control line holds them: put a text to apply it at
// once (the stack restarts); get gives the text in use, Nimbra's, valid until the next get.
// Both on the user-interface thread.
inline constexpr ConfigKey nimbraControl{"nimbraControl"};

// The open-map dialog's: the folder (narrow text) its dialog starts in while no map was chosen
// in this run; null for the documents folder. Put by the application, which keeps the text.
inline constexpr ConfigKey stivaMapFolder{"stivaMapFolder"};

// The list view's.
inline constexpr ConfigKey quillanMenu{"quillanMenu"};         // MenuDescription*
inline constexpr ConfigKey quillanDataSpec{"quillanDataSpec"}; // DataSpecification*
inline constexpr ConfigKey quillanListData{"quillanListData"};
inline constexpr ConfigKey quillanDisableDelete{"quillanDisableDelete"};

// The Database's, read by the application after a restore: the files of the profile's maps
// whose pictures did not load (missing or unreadable), one per line, each ended by a line feed;
// null when every picture loaded. The Database keeps those maps' entries and saves them back
// unchanged. The text is the Database's and stays valid until its next restore or its stop.
inline constexpr ConfigKey databaseUnavailableMaps{"databaseUnavailableMaps"};
// The calibration file the last loaded map took its calibration from, and the calibration
// files refused since the last load request (one problem a line); null when none.
inline constexpr ConfigKey databaseCalibrationFile{"databaseCalibrationFile"};
inline constexpr ConfigKey databaseCalibrationProblems{"databaseCalibrationProblems"};
// The tracks (put by the application): the board the map view draws them from
// (tracks::TrailBoard*), the recording's folder (narrow text, read when put), the recording
// switch (int, also read), a GPX file to open for showing or to close (narrow text path); read:
// the problems met since they were last put to 0 (text, one per line; null when none) and the
// present recording's file (text; null before its first fix).
inline constexpr ConfigKey databaseTrailBoard{"databaseTrailBoard"};
inline constexpr ConfigKey databaseTrackFolder{"databaseTrackFolder"};
inline constexpr ConfigKey databaseRecordTrack{"databaseRecordTrack"};
inline constexpr ConfigKey databaseOpenTrackFile{"databaseOpenTrackFile"};
inline constexpr ConfigKey databaseCloseTrackFile{"databaseCloseTrackFile"};
inline constexpr ConfigKey databaseTrackProblems{"databaseTrackProblems"};
inline constexpr ConfigKey databaseTrackFile{"databaseTrackFile"};
// Read: the opened GPX files, one path a line (text; null when none).
inline constexpr ConfigKey databaseOpenedTrackFiles{"databaseOpenedTrackFiles"};
// Put: the last fix (0), or a place (const orvik::WaypointPlace*), becomes a new waypoint of
// the folder's waypoints.gpx.
inline constexpr ConfigKey databaseMarkPosition{"databaseMarkPosition"};
// Put (a narrow text path): the recording's day file and the waypoints saved there as one GPX.
inline constexpr ConfigKey databaseExportTracks{"databaseExportTracks"};
// Put: the waypoint of the index (from 0, in the order of waypoints.gpx) renamed
// (const orvik::WaypointRename*), or deleted (the index itself).
inline constexpr ConfigKey databaseRenameWaypoint{"databaseRenameWaypoint"};
inline constexpr ConfigKey databaseDeleteWaypoint{"databaseDeleteWaypoint"};
// Put (any value): the recording is written whole and ended; the next fix begins another.
inline constexpr ConfigKey databaseFinishRecording{"databaseFinishRecording"};
// The Database's: the map view's memory for decoded pictures, from the line
// "databasePictureBudget=<megabytes>" at the head of the Database's section of the profile.
// A const std::int64_t* (bytes), or null when the profile sets none and the view keeps its
// default (a quarter of the physical memory, at most 2 GiB). The application hands it on to
// the map view as its own configuration value of the same name.
inline constexpr ConfigKey databasePictureBudget{"databasePictureBudget"};
// Put by the application: the positioning plug-in's const nimbra::ReceiverStatusReader*, from
// which recorded points take their satellites, HDOP, speed and course; 0 before that plug-in
// stops.
inline constexpr ConfigKey databaseReceiverStatus{"databaseReceiverStatus"};
// The map view's: more popup menu entries (MenuDescription*, or null), shown after those of
// "tavloMenu". They act on the pressed point, not on a map: chosen anywhere, they send the
// item command event with the map under the point, or item 0 where there is none.
inline constexpr ConfigKey tavloAnywhereMenu{"tavloAnywhereMenu"};
// The Database's rows of the table "gpx" ("database:/gpx"), put by the application: which row
// an item of such a query is, with its place (orvik::GpxRowQuestion*, filled in), and a row
// saved as GPX to a file (const orvik::GpxRowExport*; problems as databaseTrackProblems).
inline constexpr ConfigKey databaseDescribeGpxRow{"databaseDescribeGpxRow"};
inline constexpr ConfigKey databaseExportGpxRow{"databaseExportGpxRow"};
// The list's second kind of rows, shown after the first column's: a query text (narrow, owned
// by the configuring party; null for none), opened with the data specification, and the menu
// (MenuDescription*, or null) its rows offer instead of "quillanMenu".
inline constexpr ConfigKey quillanMoreRows{"quillanMoreRows"};
inline constexpr ConfigKey quillanMoreRowsMenu{"quillanMoreRowsMenu"};

// The application's values, read with componentGetConfig(component, 1, key) and answered by
// the shell.
inline constexpr ConfigKey orvikWindowHandle{"orvikWindowHandle"}; // PlatformWindow*
inline constexpr ConfigKey orvikDegPerPxl{"orvikDegPerPxl"};       // const std::int64_t*
inline constexpr ConfigKey orvikProfileName{"orvikProfileName"};   // the profile's "file:" URL

} // namespace config
} // namespace orvik
