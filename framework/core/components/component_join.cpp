// The default join and leave: a performer of the interaction's side, remembered or forgotten.
#include "component_join.h"

#include "component_sides.h"

namespace kalmo_components {

Performer* joinDefault(Performer* component, InteractionInstance* instance, const int** roles,
                       int* roleCount) {
    ComponentRecord* record = componentRecordOf(component);
    if (!record || !instance || !instance->interaction) return nullptr;
    const char* name = instance->interaction->name;
    const ComponentSide* side = findComponentSide(name);
    if (!side) return nullptr;
    Performer* performer = side->make(instance, side->performerName);
    if (!performer) return nullptr;
    if (roles) *roles = side->offeredRoles;
    if (roleCount) *roleCount = side->offeredRoleCount;
    // One performer per interaction: a second instance of it replaces the remembered one.
    record->*(side->field) = performer;
    performer->context = reinterpret_cast<KalmoWord>(component);
    if (record->join && record->join(name, performer) != kalmoOk) return nullptr;
    return performer;
}

int leaveDefault(Performer* component, Performer* performer) {
    ComponentRecord* record = componentRecordOf(component);
    if (!record || !performer || !performer->instance || !performer->instance->interaction)
        return kalmoNotHandled;
    const ComponentSide* side = findComponentSide(performer->instance->interaction->name);
    if (!side) return kalmoNotHandled;
    // Leaving an earlier instance of the interaction must not forget the current performer.
    if (record->*(side->field) == performer) record->*(side->field) = nullptr;
    return side->release(performer->instance, performer);
}

} // namespace kalmo_components
