// The sink's pipe handler in the shell's passing instance: position updates.
#pragma once

#include "kalmo.h"

namespace database {

// data is a 56-byte receiver record. kalmoOk, or kalmoUnavailable when there is no LAI
// record.
int pipeHandler(Performer* sink, KalmoWord channel, const void* data, int length);

} // namespace database
