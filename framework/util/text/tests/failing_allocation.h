// Lets a test make the n-th allocation of the code under test fail. The test executable is
// linked with --wrap=malloc,--wrap=calloc,--wrap=free, so every allocation and release of the
// objects linked into it passes through here; shared libraries are not affected.
#pragma once

namespace failing_allocation {

// The next `allowed` allocations succeed, the one after fails, later ones succeed again.
// A negative value never fails.
void failAfter(int allowed);

// No failure from here on; the counts go on.
void stopFailing();

// Whether the planned failure has happened since failAfter.
bool failed();

// Blocks allocated minus blocks released since failAfter.
long outstanding();

} // namespace failing_allocation
