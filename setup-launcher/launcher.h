// orvik-setup: "install" starts orvik from the launcher's own folder, "uninstall" asks a
// running orvik to close. It links against nothing of the system and speaks to orvik's window
// only through the per-user socket that the window is published under.
#pragma once

#include <string>

namespace orvik_setup {

// The exit code for the command line's arguments (without the program name): 0 or -2.
int runLauncher(int argumentCount, const char* const* arguments);

// The launcher's own program file, links resolved; empty when it cannot be read.
std::string ownProgramPath();
// Starts the program without waiting for it: 0 when it started, -2 otherwise.
int startProgram(const std::string& path);
// Asks the window published under the class name to close; true when its process answered.
bool postClose(const std::string& className);
// Where a window of the class is published: <runtime folder>/platform-window-<class>, the
// class name percent-encoded except letters, digits, '-', '_' and '.'.
std::string publishedSocketPath(const std::string& className);

} // namespace orvik_setup
