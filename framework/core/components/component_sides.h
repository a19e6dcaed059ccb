// What a component becomes in each interaction it can join: the performer's name, the roles
// it offers when the application names none, where the record remembers it, and how its
// entry tables are made (with their default handlers) and released.
#pragma once

#include "kalmo/component.h"

namespace kalmo_components {

struct ComponentSide {
    const char* interactionName;
    const char* performerName;
    const int* offeredRoles;
    int offeredRoleCount;
    Performer* ComponentRecord::*field;
    // Allocates the tables, fills the defaults, generates the performer (context 0).
    Performer* (*make)(InteractionInstance* instance, const char* performerName);
    // Releases the tables and deletes the performer with its interaction's delete function.
    int (*release)(InteractionInstance* instance, Performer* performer);
};

// The side for an interaction name, or null when components take no part in it.
const ComponentSide* findComponentSide(const char* interactionName);

} // namespace kalmo_components
