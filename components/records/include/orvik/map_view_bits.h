// The bits of the map view's bit-set configuration values.
#pragma once

namespace orvik {

// "tavloDecoration": what is drawn over the maps.
enum DecorationBit : int {
    decorationLabel = 1,  // the coordinate label
    decorationRulers = 2, // the distance rulers
    decorationNorth = 4,  // the north arrow
    decorationAll = decorationLabel | decorationRulers | decorationNorth,
};

// "tavloAllowedActions": what the user may do to the view.
enum AllowedActionBit : int {
    allowScrolling = 1,     // direction events and edge auto-scroll
    allowZoomAndSelect = 2, // changing the scale, selecting with the stylus
    allowAllActions = 7,    // every bit, the unused third included, as the modes put it
};

// "tavloDisableMenuItems": the popup menu's own entries, greyed when their bit is set.
enum MapMenuEntryBit : int {
    menuEntryFullView = 1,      // "Full View of Map"
    menuEntryShowAll = 2,       // "Show All Maps"
    menuEntryFullScreen = 4,    // "Full Screen"
    menuEntryBackground = 8,    // "Visibility" > "Background"
    menuEntryForeground = 16,   // "Visibility" > "Foreground"
    menuEntryJumpToAvatar = 32, // "Jump To Avatar"
    menuEntryFollowAvatar = 64, // "Follow Avatar"
    menuEntryBestMap = 128,     // "Best Map"
};

// "tavloAvatarState": what the program knows of the receiver's fix.
enum AvatarState : int {
    avatarAsRecorded = 0, // drawn wherever the LAI record is
    avatarNoFix = 1,      // not drawn; "Jump To Avatar" and "Follow Avatar" greyed
    avatarLive = 2,       // drawn
    avatarStale = 3,      // drawn hollow and grey: no position for a while
};

} // namespace orvik
