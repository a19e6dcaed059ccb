// Building the registry from a table of init functions, so that the table of built-in
// interactions can live apart from the registry itself.
#pragma once

#include "kalmo/interaction.h"

namespace kalmo_model {

using InteractionInitFunction = Interaction* (*)();

// Builds a new registry from the null-terminated table and replaces the current one.
// 0, or -1 when the table cannot be made (the current registry is kept then).
int buildInteractionRegistry(const InteractionInitFunction* initTable);

} // namespace kalmo_model
