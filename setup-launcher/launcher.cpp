// orvik-setup's two commands: starting orvik beside it, and asking a running orvik to close.
#include "launcher.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

extern char** environ;

namespace orvik_setup {
namespace {

const char programFileName[] = "orvik";
const char windowClassName[] = "Orvik BE";

int install() {
    const std::string launcher = ownProgramPath();
    const size_t slash = launcher.rfind('/');
    if (launcher.empty() || slash == std::string::npos) return -2;
    return startProgram(launcher.substr(0, slash + 1) + programFileName);
}

int uninstall() {
    // Nobody running is success too: there is nothing to close.
    postClose(windowClassName);
    return 0;
}

std::string runtimeFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        runtime != nullptr && *runtime != '\0')
        return runtime;
    return "/tmp/platform-" + std::to_string(getuid());
}

} // namespace

std::string ownProgramPath() {
    char path[PATH_MAX + 1];
    const ssize_t length = readlink("/proc/self/exe", path, PATH_MAX);
    if (length <= 0) return std::string();
    return std::string(path, static_cast<size_t>(length));
}

int startProgram(const std::string& path) {
    // A child the launcher never waits for: orvik is re-parented when the launcher ends.
    char* const argv[] = {const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = 0;
    return posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) == 0 ? 0 : -2;
}

std::string publishedSocketPath(const std::string& className) {
    std::string encoded;
    for (unsigned char c : className) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
            encoded += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            encoded += hex;
        }
    }
    return runtimeFolder() + "/platform-window-" + encoded;
}

bool postClose(const std::string& className) {
    const std::string path = publishedSocketPath(className);
    sockaddr_un address{};
    if (path.size() >= sizeof address.sun_path) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool answered = false;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        const char request[] = "close\n";
        if (send(fd, request, sizeof request - 1, MSG_NOSIGNAL) ==
            static_cast<ssize_t>(sizeof request - 1)) {
            // The close is posted, not awaited; the answer only says someone took it.
            pollfd wait{fd, POLLIN, 0};
            char answer[8] = {};
            if (poll(&wait, 1, 3000) == 1 && recv(fd, answer, sizeof answer - 1, 0) > 0)
                answered = std::strncmp(answer, "ok", 2) == 0;
        }
    }
    close(fd);
    return answered;
}

int runLauncher(int argumentCount, const char* const* arguments) {
    // The command line is compared whole: one argument, exactly as written.
    if (argumentCount != 1 || arguments == nullptr || arguments[0] == nullptr) return -2;
    if (std::strcmp(arguments[0], "install") == 0) return install();
    if (std::strcmp(arguments[0], "uninstall") == 0) return uninstall();
    return -2;
}

} // namespace orvik_setup
