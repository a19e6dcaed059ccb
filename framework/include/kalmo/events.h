// The event distribution interaction "eventDistribution", the system's event bus: a sender
// (role 0) hands an event, synchronously and on its own thread, to every receiver (role 1),
// itself included, or only to the receivers whose declared area meets a given area.
//
// Locking: distribution takes no lock while handlers run, so handlers may distribute further
// events, may be entered from several threads at once and do their own locking. Set area and
// set level run under the instance mutex.
#pragma once

#include "kalmo/base.h"
#include "kalmo/geometry.h"
#include "kalmo/geometry_list.h"
#include "kalmo/interaction.h"

// Every event of this system has this class; handlers ignore events of any other class.
inline constexpr KalmoWord eventClassOrvik = 4;

// The event codes of this system. Payloads belong to the sending and handling parts.
enum EventCode : int {
    eventScrollUp = 0, // arrow keys: payload 1 on release, else 0
    eventScrollDown = 1,
    eventScrollLeft = 2,
    eventScrollRight = 3,
    eventStylus = 5,      // payload: the address of a stylus record
    eventScaleStepUp = 6, // base 10
    eventScaleStepDown = 7,
    eventFullScreenToggle = 8,
    eventScaleAnnounced = 9,       // payload: the scale denominator
    eventControlNotification = 11, // answered through the payload's sync signal
    eventMenuCommand = 13,         // payload: the command identifier
    eventItemMenuEntry = 14,
    eventJumpToMap = 15,
    eventOpenMapDialog = 16,
    eventFileChosen = 17,
    eventDialogCancelled = 18,
    eventLoadMap = 19, // answered through the payload's sync signal
    eventTitleOk = 20,
    eventOpenCalibration = 22,
    eventStoreCalibration = 23,
    eventHelpRequest = 24,
    eventScaleStepUp100 = 25, // base 100
    eventScaleStepDown100 = 26,
    eventExitRequest = 27,    // the map mode exits on it; for senders outside this system
    eventPointerGesture = 28, // payload: the address of a pointer gesture record
    eventShowAllMaps = 30,
};

// An event: owned by the sender and valid only during the distribution. Some codes carry
// further words after these four; their senders lay out a longer record that begins so.
struct Event {
    KalmoWord sender;     // the sending component, or the sending performer (the shell)
    KalmoWord eventClass; // eventClassOrvik
    KalmoWord code;       // EventCode
    KalmoWord payload;    // an int or the address of a code-specific record
};

// Role 0, the sender. The framework writes both entries.
struct EventDistributionSenderTable {
    // Every receiver in registration order. 0; -1 when memory ran out before any got it.
    int (*distribute)(Performer* sender, const Event* event);
    // Every receiver whose area meets the area (null: every receiver that set an area or a
    // level), level 0 first, each level front to end. 0; -1 when memory ran out before any
    // got it.
    int (*distributePerArea)(Performer* sender, const Event* event, const GeometryObject* area);
};

// Role 1, a receiver. The framework writes setArea and setLevel; the owner writes eventHandler.
struct EventDistributionReceiverTable {
    // 0; -1 when memory ran out. The area stays the caller's and must live while it is set.
    int (*setArea)(Performer* receiver, const GeometryObject* area);
    // Moves the receiver to the end of the level. 0; -5 for a level outside the instance's
    // levels; -1 when memory ran out.
    int (*setLevel)(Performer* receiver, int level);
    int (*eventHandler)(Performer* receiver, const Event* event);
};

// The performer data: the sender and receiver tables, null for a role not taken. Role 2 of
// the interaction has no participant and no table.
struct EventDistributionPerformerData {
    EventDistributionSenderTable* sender;
    EventDistributionReceiverTable* receiver;
};

// The interaction record. Its instances are produced with the number of levels (at least 1);
// their state word is the receivers' GeometryList, keyed by the receiver performer.
KALMO_API Interaction* eventDistributionInteractionInit(void);
// Writes the framework entries into the tables given (either may be null) and makes the
// performer, unregistered; null when memory ran out. The tables stay the owner's and must
// outlive the performer.
KALMO_API Performer* generateEventDistributionPerformer(
    InteractionInstance* instance, const char* name, KalmoWord context,
    EventDistributionSenderTable* senderTable, EventDistributionReceiverTable* receiverTable);
// Takes the receiver out of the instance's areas, releases the data record and the performer,
// not the tables. 0, or -5 for null.
KALMO_API int deleteEventDistributionPerformer(InteractionInstance* instance, Performer* performer);

// The component side, through the component's event distribution performer. Without one (or
// without the table needed) distribution gives 0 and set area and set level give -5.
KALMO_API int componentDistribute(Performer* component, const Event* event);
KALMO_API int componentDistributePerArea(Performer* component, const Event* event,
                                         const GeometryObject* area);
KALMO_API int componentSetEventArea(Performer* component, const GeometryObject* area);
KALMO_API int componentSetEventLevel(Performer* component, int level);
