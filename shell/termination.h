// A desktop ends programs with signals (log-out, Ctrl+C in a terminal, a service stop); orvik
// takes them as a close of its window, so the profile is saved as after Ctrl+Q. The signal of
// a file-size limit is ignored, so that a save over the limit fails and is reported.
#pragma once

namespace orvik {

// Call before any other thread exists: the signals are then taken by one thread of ours.
void closeWindowOnTermination();

} // namespace orvik
