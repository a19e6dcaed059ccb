// The drawing interaction "drawing": one host (role 0, the owner of the main window) and any
// number of drawers (role 1) share one screen. Each drawer declares an area and a level; the
// host asks for an area to be drawn and every drawer whose area meets it draws, the top level
// first and level 0 last, so level 0 ends up in front. A drawer asks the host for a redraw.
//
// Locking: set area, set level and draw run under the instance mutex, handlers included; a
// redraw request calls the host's handler outside it, so it may come from any thread.
#pragma once

#include "kalmo/base.h"
#include "kalmo/geometry.h"
#include "kalmo/geometry_list.h"
#include "kalmo/interaction.h"

// Role 0, the host. The framework writes draw; the owner writes the three handlers.
struct DrawingHostTable {
    // Told which drawer's area could not be stored.
    int (*areaRefusalHandler)(Performer* host, Performer* drawer);
    // Told which drawer's level could not be set.
    int (*levelRefusalHandler)(Performer* host, Performer* drawer);
    // Draws the area (null: everything). 0; -1 when memory ran out before any drawer drew.
    int (*draw)(Performer* host, const GeometryObject* area);
    // Repaints the area of the screen (null: all of it).
    int (*redrawRequestHandler)(Performer* host, const GeometryObject* area);
};

// Role 1, a drawer. The framework writes every entry but drawHandler, which the owner writes.
struct DrawingDrawerTable {
    // 0; -1 when memory ran out (the host is told). The area stays the caller's and must live
    // while it is set; the caller may change it in place.
    int (*setArea)(Performer* drawer, const GeometryObject* area);
    // Moves the drawer to the end of the level. 0; -5 for a level outside the instance's
    // levels, -1 when memory ran out (the host is told either way).
    int (*setLevel)(Performer* drawer, int level);
    // Draws the part of the drawer that lies in the area.
    int (*drawHandler)(Performer* drawer, const GeometryObject* area);
    // The host's answer, or 0 when there is no host.
    int (*redrawRequest)(Performer* drawer, const GeometryObject* area);
};

// The performer data: one table per role in role order, null for a role not taken.
struct DrawingPerformerData {
    DrawingHostTable* host;
    DrawingDrawerTable* drawer;
};

// The state word of a drawing instance: the drawers' areas and levels, keyed by the
// drawer performer.
struct DrawingState {
    GeometryList* areas;
};

// The interaction record. Its instances are produced with the number of levels (at least 1).
KALMO_API Interaction* drawingInteractionInit(void);
// Writes the framework entries into the tables given (either may be null) and makes the
// performer, unregistered; null when memory ran out. The tables stay the owner's and must
// outlive the performer.
KALMO_API Performer* generateDrawingPerformer(InteractionInstance* instance, const char* name,
                                              KalmoWord context, DrawingHostTable* hostTable,
                                              DrawingDrawerTable* drawerTable);
// Takes the drawer out of the instance's areas, releases the data record and the performer,
// not the tables. 0, or -5 for null.
KALMO_API int deleteDrawingPerformer(InteractionInstance* instance, Performer* performer);

// The component side, through the component's drawing performer. Without one (or without its
// drawer table) set area and set level give -1 and a redraw request gives 0.
KALMO_API int componentSetDrawingArea(Performer* component, const GeometryObject* area);
KALMO_API int componentSetDrawingLevel(Performer* component, int level);
KALMO_API int componentRedrawRequest(Performer* component, const GeometryObject* area);
