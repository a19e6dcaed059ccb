// Data transport by passing, "dataTransportByPassing": a point-to-point channel between one
// source (role 1) and one sink (role 0), with a controller (role 2) that receives signals and
// may broadcast. The sink opens, adjusts, queries and closes the source; the source pipes
// blocks of data to the sink on whatever thread produces them. Data is handed over, never
// kept or copied by the framework: the sink consumes or copies a block before it returns.
//
// Locking: open, get status, pipe, signal and broadcast run under the instance mutex,
// handlers included; close, control and get control do not, so a control request never
// waits for a delivery in progress. A sink's pipe handler may call into a sharing instance:
// the passing mutex is always taken before a sharing mutex, never the other way round.
#pragma once

#include "kalmo/base.h"
#include "kalmo/interaction.h"

// Role 0, the sink. The framework writes every entry but pipeHandler and broadcastHandler,
// which the owner writes.
struct DataTransportByPassingSinkTable {
    int (*open)(Performer* sink, const char* sourceSpecification, KalmoWord* handle);
    int (*close)(Performer* sink, KalmoWord handle, KalmoWord ignored);
    int (*control)(Performer* sink, KalmoWord word, const char* controlText);
    // The source stores a newly allocated (malloc) text, or null, through controlText.
    int (*getControl)(Performer* sink, KalmoWord word, char** controlText);
    int (*getStatus)(Performer* sink, KalmoWord word, KalmoWord* status);
    int (*pipeHandler)(Performer* sink, KalmoWord channel, const void* data, int length);
    int (*signal)(Performer* sink, KalmoWord signal);
    int (*broadcastHandler)(Performer* sink);
};

// Role 1, the source. The framework writes pipe and signal; the owner writes the rest.
struct DataTransportByPassingSourceTable {
    int (*openHandler)(Performer* source, const char* sourceSpecification, KalmoWord* handle);
    int (*closeHandler)(Performer* source, KalmoWord handle);
    int (*controlHandler)(Performer* source, KalmoWord word, const char* controlText);
    int (*getControlHandler)(Performer* source, KalmoWord word, char** controlText);
    int (*getStatusHandler)(Performer* source, KalmoWord word, KalmoWord* status);
    int (*pipe)(Performer* source, KalmoWord channel, const void* data, int length);
    int (*signal)(Performer* source, KalmoWord signal);
    int (*broadcastHandler)(Performer* source);
};

// Role 2, the controller. The framework writes broadcast; the owner writes signalHandler.
struct DataTransportByPassingControllerTable {
    int (*broadcast)(Performer* controller);
    int (*signalHandler)(Performer* controller, KalmoWord signal);
};

// The performer data: one table per role in role order, null for a role not taken.
struct DataTransportByPassingPerformerData {
    DataTransportByPassingSinkTable* sink;
    DataTransportByPassingSourceTable* source;
    DataTransportByPassingControllerTable* controller;
};

// The interaction record; its instances carry an empty List as their state word.
KALMO_API Interaction* dataTransportByPassingInteractionInit(void);
// Note the order of the tables: source, sink, controller. Writes the framework entries into
// the tables given (any may be null) and makes the performer, unregistered; null when memory
// ran out. The tables stay the owner's and must outlive the performer.
KALMO_API Performer* generateDataTransportByPassingPerformer(
    InteractionInstance* instance, const char* name, KalmoWord context,
    DataTransportByPassingSourceTable* sourceTable, DataTransportByPassingSinkTable* sinkTable,
    DataTransportByPassingControllerTable* controllerTable);
// Releases the data record and the performer, not the tables. 0, or -5 for null.
KALMO_API int deleteDataTransportByPassingPerformer(InteractionInstance* instance,
                                                    Performer* performer);

// The component side: each goes through the component's performer in this interaction.
// Without one (or without the table needed), open, close, control, get control and get
// status give -1; pipe and signal give 0.
KALMO_API int componentDataTransportByPassingOpen(Performer* component,
                                                  const char* sourceSpecification,
                                                  KalmoWord* handle);
KALMO_API int componentDataTransportByPassingClose(Performer* component, KalmoWord handle);
KALMO_API int componentDataTransportByPassingControl(Performer* component, KalmoWord word,
                                                     const char* controlText);
KALMO_API int componentDataTransportByPassingGetControl(Performer* component, KalmoWord word,
                                                        char** controlText);
KALMO_API int componentDataTransportByPassingGetStatus(Performer* component, KalmoWord word,
                                                       KalmoWord* status);
// The sink handler's result, or 0 when the block was dropped for want of a sink.
KALMO_API int componentDataTransportByPassingPipe(Performer* component, KalmoWord channel,
                                                  const void* data, int length);
// selector 0 signals through the sink table, 1 through the source table; 0. Any other
// selector signals nothing and gives -5.
KALMO_API int componentDataTransportByPassingSignal(Performer* component, int selector,
                                                    KalmoWord signal);
