// The default join and leave entries of a component's control table.
#pragma once

#include "kalmo/component.h"

namespace kalmo_components {

Performer* joinDefault(Performer* component, InteractionInstance* instance, const int** roles,
                       int* roleCount);
int leaveDefault(Performer* component, Performer* performer);

} // namespace kalmo_components
