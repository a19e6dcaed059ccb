// Data transport by sharing, "dataTransportBySharing": one provider (role 1) keeps data
// objects; any number of users (role 0) open queries on it, read, modify, delete and compare
// the items of a query, and are notified by the provider when an item of one of their
// queries enters (kind 1), leaves (2), is about to change (3) or has changed (4). A
// controller (role 2) receives signals and may broadcast. Users hold only handles.
//
// Every framework entry runs under the instance mutex, handlers included; handlers may call
// back into the same instance on the same thread. When a passing instance is involved, its
// mutex is taken first: no handler here may call into a passing interaction.
#pragma once

#include "kalmo/base.h"
#include "kalmo/interaction.h"

// Role 0, a user. The framework writes every entry but notificationHandler and
// broadcastHandler, which the owner writes.
// The words of access, get status, modify, delete and compare are the provider's business and
// pass through unchanged.
struct DataTransportBySharingUserTable {
    // The provider stores the query handle, a newly allocated (malloc) array of item handles
    // that the caller releases, and its count.
    int (*open)(Performer* user, const char* querySpecification, KalmoWord* queryHandle,
                KalmoWord** items, int* count);
    int (*close)(Performer* user, KalmoWord queryHandle, KalmoWord ignored);
    int (*access)(Performer* user, KalmoWord first, KalmoWord second, KalmoWord third,
                  KalmoWord fourth, KalmoWord fifth);
    int (*getStatus)(Performer* user, KalmoWord first, KalmoWord second);
    int (*modify)(Performer* user, KalmoWord first, KalmoWord second, KalmoWord third,
                  KalmoWord fourth);
    int (*deleteItem)(Performer* user, KalmoWord item, KalmoWord ignored);
    int (*compare)(Performer* user, KalmoWord first, KalmoWord second);
    int (*notificationHandler)(Performer* user, KalmoWord queryHandle, KalmoWord item,
                               KalmoWord detail, KalmoWord kind);
    int (*broadcastHandler)(Performer* user);
    int (*signal)(Performer* user, KalmoWord signal, KalmoWord sameSignal);
};

// Role 1, the provider. The framework writes notify and signal; the owner writes the rest.
struct DataTransportBySharingProviderTable {
    int (*openHandler)(Performer* provider, Performer* user, const char* querySpecification,
                       KalmoWord* queryHandle, KalmoWord** items, int* count);
    int (*closeHandler)(Performer* provider, KalmoWord queryHandle);
    int (*accessHandler)(Performer* provider, KalmoWord first, KalmoWord second, KalmoWord third,
                         KalmoWord fourth, KalmoWord fifth);
    int (*getStatusHandler)(Performer* provider, KalmoWord first, KalmoWord second);
    int (*modifyHandler)(Performer* provider, KalmoWord first, KalmoWord second, KalmoWord third,
                         KalmoWord fourth);
    int (*deleteHandler)(Performer* provider, KalmoWord item);
    int (*compareHandler)(Performer* provider, KalmoWord first, KalmoWord second);
    // Calls the target user's notification handler; 0.
    int (*notify)(Performer* provider, Performer* target, KalmoWord queryHandle, KalmoWord item,
                  KalmoWord detail, KalmoWord kind);
    int (*broadcastHandler)(Performer* provider);
    int (*signal)(Performer* provider, KalmoWord signal);
};

// Role 2, the controller. The framework writes broadcast; the owner writes signalHandler.
struct DataTransportBySharingControllerTable {
    int (*broadcast)(Performer* controller);
    int (*signalHandler)(Performer* controller, KalmoWord signal);
};

// The performer data: one table per role in role order, null for a role not taken.
struct DataTransportBySharingPerformerData {
    DataTransportBySharingUserTable* user;
    DataTransportBySharingProviderTable* provider;
    DataTransportBySharingControllerTable* controller;
};

// What the framework remembers of each successful open; the instance's state word is the
// List of these, in the order of the opens.
struct SharingOpenRecord {
    KalmoWord queryHandle;
    KalmoWord* items; // the framework's own copy of the item handles, null when count is 0
    int count;
};

// The interaction record.
KALMO_API Interaction* dataTransportBySharingInteractionInit(void);
// Note the order of the tables: provider, user, controller. Writes the framework entries
// into the tables given (any may be null) and makes the performer, unregistered; null when
// memory ran out. The tables stay the owner's and must outlive the performer.
KALMO_API Performer* generateDataTransportBySharingPerformer(
    InteractionInstance* instance, const char* name, KalmoWord context,
    DataTransportBySharingProviderTable* providerTable, DataTransportBySharingUserTable* userTable,
    DataTransportBySharingControllerTable* controllerTable);
// Releases the data record and the performer, not the tables. 0, or -5 for null.
KALMO_API int deleteDataTransportBySharingPerformer(InteractionInstance* instance,
                                                    Performer* performer);

// The component side: each goes through the component's performer in this interaction.
// Without one (or without the table needed), open, close, access, get status, modify and
// delete give -1; compare, notify and signal give 0.
KALMO_API int componentDataTransportBySharingOpen(Performer* component,
                                                  const char* querySpecification,
                                                  KalmoWord* queryHandle, KalmoWord** items,
                                                  int* count);
KALMO_API int componentDataTransportBySharingClose(Performer* component, KalmoWord queryHandle);
KALMO_API int componentDataTransportBySharingAccess(Performer* component, KalmoWord first,
                                                    KalmoWord second, KalmoWord third,
                                                    KalmoWord fourth, KalmoWord fifth);
KALMO_API int componentDataTransportBySharingGetStatus(Performer* component, KalmoWord first,
                                                       KalmoWord second);
KALMO_API int componentDataTransportBySharingModify(Performer* component, KalmoWord first,
                                                    KalmoWord second, KalmoWord third,
                                                    KalmoWord fourth);
KALMO_API int componentDataTransportBySharingDelete(Performer* component, KalmoWord item);
KALMO_API int componentDataTransportBySharingCompare(Performer* component, KalmoWord first,
                                                     KalmoWord second);
// Called by the provider component for the user performer that opened the query.
KALMO_API int componentDataTransportBySharingNotify(Performer* component, Performer* target,
                                                    KalmoWord queryHandle, KalmoWord item,
                                                    KalmoWord detail, KalmoWord kind);
// selector 0 signals through the user table, 1 through the provider table; 0. Any other
// selector signals nothing and gives -5.
KALMO_API int componentDataTransportBySharingSignal(Performer* component, int selector,
                                                    KalmoWord signal);
