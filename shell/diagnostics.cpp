// Where the log lives, its folder and the last session's log, and the shell's log items.
#include "diagnostics.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "shell.h"

namespace orvik {

std::string logFilePath() {
    if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && *state == '/')
        return std::string(state) + "/orvik/orvik.log";
    if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/')
        return std::string(home) + "/.local/state/orvik/orvik.log";
    return {};
}

std::string prepareLogDestination() {
    namespace fs = std::filesystem;
    const std::string path = logFilePath();
    if (path.empty()) return {};
    std::error_code error;
    fs::create_directories(fs::path(path).parent_path(), error);
    if (error) return {};
    // The last session's log is what a user who just saw a failure looks for.
    if (fs::exists(path, error)) fs::rename(path, path + ".1", error);
    return "file:" + path;
}

void logProblem(const std::string& text) {
    ShellState& s = shell();
    LoggingWriterTable& writer = tables().loggingWriter;
    if (s.loggingPerformer != nullptr && writer.log != nullptr)
        writer.log(s.loggingPerformer, "orvik", 1, text.c_str());
}

} // namespace orvik
