// The handlers Tavlo writes into its control and persistence performers.
#pragma once

#include "kalmo.h"

namespace tavlo {

void installControlHandlers(ComponentCtrlAndConfComponentTable& table);
void installPersistenceHandlers(PersistenceParticipantTable& table);

} // namespace tavlo
