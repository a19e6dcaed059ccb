// The user's log: $XDG_STATE_HOME/orvik/orvik.log (else ~/.local/state/orvik/orvik.log), written
// through the logging interaction, and the failures the user needs to read there.
#pragma once

#include <string>

namespace orvik {

// Bytes a log may hold before it is kept as orvik.log.1 and begun anew.
inline constexpr long logBound = 1 << 20;

// The log file's path; empty when neither variable gives a home for it.
std::string logFilePath();
// Makes the log's folder and keeps the last session's log as orvik.log.1; the destination
// URL for the logger, or empty when the folder cannot be made (nothing is logged then).
std::string prepareLogDestination();
// One failure for the log, from the shell.
void logProblem(const std::string& text);

} // namespace orvik
