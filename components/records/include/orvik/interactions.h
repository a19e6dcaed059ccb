// A plug-in's binding table: the interactions it joins and what it writes into each performer.
#pragma once

#include <cstring>

#include "kalmo.h"

namespace orvik {

// One row: an interaction's name and what the plug-in writes into the performer's tables on
// joining it. A null bind joins without writing anything.
struct InteractionBinding {
    const char* interaction;
    int (*bind)(Performer& performer);
};

// The control entries a plug-in replaces; a null one keeps createComponent's default.
struct ControlEntries {
    int (*start)(Performer* component);
    int (*stop)(Performer* component);
    int (*putConfig)(Performer* component, const char* key, KalmoWord value);
    KalmoWord (*getConfig)(Performer* component, const char* key);
};

// What a plug-in writes into its passing performer, by role: a source's five handlers, a sink's
// pipe handler, and the broadcast handler of each role written. A role whose handlers are null
// here is left as it is.
struct PassingHandlers {
    int (*open)(Performer* source, const char* specification, KalmoWord* handle);
    int (*close)(Performer* source, KalmoWord handle);
    int (*control)(Performer* source, KalmoWord word, const char* controlText);
    int (*getControl)(Performer* source, KalmoWord word, char** controlText);
    int (*getStatus)(Performer* source, KalmoWord word, KalmoWord* status);
    int (*pipe)(Performer* sink, KalmoWord channel, const void* data, int length);
    int (*broadcast)(Performer* performer);
};

// The row of the named interaction, or null for a name the table does not hold.
template <auto& bindings>
const InteractionBinding* bindingFor(const char* interaction) {
    if (interaction == nullptr) return nullptr;
    for (const InteractionBinding& row : bindings)
        if (std::strcmp(row.interaction, interaction) == 0) return &row;
    return nullptr;
}

// The join callback of createComponent: the row's bind, or kalmoNotHandled for an interaction
// the table does not hold.
template <auto& bindings>
int joinByTable(const char* interaction, Performer* performer) {
    const InteractionBinding* row = bindingFor<bindings>(interaction);
    if (row == nullptr || performer == nullptr) return kalmoNotHandled;
    return row->bind != nullptr ? row->bind(*performer) : kalmoOk;
}

// The destroy callback of createComponent: a component of an interaction the table holds may go.
template <auto& bindings>
int allowDestructionByTable(Performer* component) {
    const bool known = component != nullptr && component->instance != nullptr &&
                       component->instance->interaction != nullptr &&
                       bindingFor<bindings>(component->instance->interaction->name) != nullptr;
    return known ? kalmoOk : kalmoNotHandled;
}

// The component a plug-in's event handler acts for: null for an event that is not this system's,
// that carries another code, or that the component sent itself.
inline Performer* componentForEvent(Performer* receiver, const Event* event, KalmoWord code) {
    if (event == nullptr || event->eventClass != eventClassOrvik || event->code != code)
        return nullptr;
    Performer* component = componentGetComponent(receiver);
    if (component == nullptr || event->sender == reinterpret_cast<KalmoWord>(component))
        return nullptr;
    return component;
}

// A plug-in's generateComponent: a component that joins and may be destroyed by the table.
template <auto& bindings>
Performer* createComponentByTable(InteractionInstance* instance) {
    return createComponent(instance, &joinByTable<bindings>, &allowDestructionByTable<bindings>);
}

// The binds every plug-in writes the same way.

template <const ControlEntries& entries>
int bindControl(Performer& performer) {
    auto* data = static_cast<ComponentCtrlAndConfPerformerData*>(performer.data);
    if (data == nullptr || data->component == nullptr) return kalmoFailed;
    ComponentCtrlAndConfComponentTable& table = *data->component;
    if (entries.start != nullptr) table.start = entries.start;
    if (entries.stop != nullptr) table.stop = entries.stop;
    if (entries.putConfig != nullptr) table.putConfig = entries.putConfig;
    if (entries.getConfig != nullptr) table.getConfig = entries.getConfig;
    return kalmoOk;
}

// The handlers of a plug-in that takes part in an interaction without acting on it.
inline int ignoreEvent(Performer*, const Event*) { return kalmoOk; }
inline int ignoreBroadcast(Performer*) { return kalmoOk; }

template <int (*handler)(Performer* receiver, const Event* event)>
int bindEventHandler(Performer& performer) {
    auto* data = static_cast<EventDistributionPerformerData*>(performer.data);
    if (data != nullptr && data->receiver != nullptr) data->receiver->eventHandler = handler;
    return kalmoOk;
}

template <int (*handler)(Performer* drawer, const GeometryObject* area)>
int bindDrawHandler(Performer& performer) {
    auto* data = static_cast<DrawingPerformerData*>(performer.data);
    if (data != nullptr && data->drawer != nullptr) data->drawer->drawHandler = handler;
    return kalmoOk;
}

template <const PassingHandlers& handlers>
int bindPassing(Performer& performer) {
    auto* data = static_cast<DataTransportByPassingPerformerData*>(performer.data);
    if (data == nullptr) return kalmoOk;
    if (DataTransportByPassingSourceTable* source = data->source;
        source != nullptr && handlers.open != nullptr) {
        source->openHandler = handlers.open;
        source->closeHandler = handlers.close;
        source->controlHandler = handlers.control;
        source->getControlHandler = handlers.getControl;
        source->getStatusHandler = handlers.getStatus;
        source->broadcastHandler = handlers.broadcast;
    }
    if (DataTransportByPassingSinkTable* sink = data->sink;
        sink != nullptr && handlers.pipe != nullptr) {
        sink->pipeHandler = handlers.pipe;
        sink->broadcastHandler = handlers.broadcast;
    }
    return kalmoOk;
}

// A user of shared items hears of their changes.
template <int (*notification)(Performer* user, KalmoWord query, KalmoWord item, KalmoWord detail,
                              KalmoWord kind),
          int (*broadcast)(Performer* user)>
int bindSharingUser(Performer& performer) {
    auto* data = static_cast<DataTransportBySharingPerformerData*>(performer.data);
    if (data != nullptr && data->user != nullptr) {
        data->user->notificationHandler = notification;
        data->user->broadcastHandler = broadcast;
    }
    return kalmoOk;
}

// The persistence performer goes by the name of the plug-in's section (a character array), which
// it saves and restores as a participant.
template <auto& section, int (*save)(Performer* participant, char** text),
          int (*restore)(Performer* participant, const char* text)>
int bindPersistence(Performer& performer) {
    performer.name = section;
    auto* data = static_cast<PersistencePerformerData*>(performer.data);
    if (data != nullptr && data->participant != nullptr) {
        data->participant->saveHandler = save;
        data->participant->restoreHandler = restore;
    }
    return kalmoOk;
}

} // namespace orvik
