// Reading one command line from another process: ping, front or close.
#include "remote_command.h"

#include <cstring>

namespace platform {

RemoteCommand remoteCommandParse(const char* line, std::size_t length) {
    if (line == nullptr) return RemoteCommand::unknown;
    // Senders may end lines with CR LF and pad with blanks.
    while (length > 0 && (line[length - 1] == '\r' || line[length - 1] == ' ')) --length;
    while (length > 0 && line[0] == ' ') {
        ++line;
        --length;
    }
    const auto is = [&](const char* word) {
        return length == std::strlen(word) && std::memcmp(line, word, length) == 0;
    };
    if (is("ping")) return RemoteCommand::ping;
    if (is("front")) return RemoteCommand::front;
    if (is("close")) return RemoteCommand::close;
    return RemoteCommand::unknown;
}

} // namespace platform
