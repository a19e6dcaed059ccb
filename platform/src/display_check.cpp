// Whether a display can be had, asked before Qt starts: without one Qt aborts the process.
#include <netdb.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/window.h"

namespace {

// A local stream socket at the path; a leading '@' names an abstract socket.
bool localSocketAnswers(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size());
    if (path[0] == '@') address.sun_path[0] = 0;
    else ++length; // the terminating zero of a path
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool answered = connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0;
    close(fd);
    return answered;
}

bool tcpPortAnswers(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
    bool answered = false;
    for (addrinfo* a = found; a != nullptr && !answered; a = a->ai_next) {
        const int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        answered = connect(fd, a->ai_addr, a->ai_addrlen) == 0;
        close(fd);
    }
    freeaddrinfo(found);
    return answered;
}

// DISPLAY is [host]:number[.screen]; no host (or "unix") is the local socket of that number.
// Only the connection is tried: whether the server lets us in is Qt's to find out and say.
bool x11DisplayAnswers(const char* display) {
    if (display == nullptr || *display == 0) return false;
    const std::string name = display;
    const std::size_t colon = name.rfind(':');
    if (colon == std::string::npos) return false;
    const std::string host = name.substr(0, colon);
    const char* digits = name.c_str() + colon + 1;
    char* end = nullptr;
    const long number = std::strtol(digits, &end, 10);
    if (end == digits || number < 0 || number > 65535 - 6000) return false;
    if (host.empty() || host == "unix") {
        const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
        return localSocketAnswers("@" + path) || localSocketAnswers(path);
    }
    return tcpPortAnswers(host, 6000 + static_cast<int>(number));
}

// WAYLAND_DISPLAY is a socket name in the runtime folder, or an absolute path.
bool waylandDisplayAnswers(const char* display) {
    if (display == nullptr || *display == 0) return false;
    if (display[0] == '/') return localSocketAnswers(display);
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == 0) return false;
    return localSocketAnswers(std::string(runtime) + "/" + display);
}

// One entry of QT_QPA_PLATFORM, "name[:options]": the two display servers are tried; any other
// platform (offscreen, a VNC server, a frame buffer) is Qt's to open.
bool platformEntryAnswers(const std::string& entry) {
    const std::string name = entry.substr(0, entry.find(':'));
    if (name == "xcb") return x11DisplayAnswers(std::getenv("DISPLAY"));
    if (name.rfind("wayland", 0) == 0) return waylandDisplayAnswers(std::getenv("WAYLAND_DISPLAY"));
    return !name.empty();
}

} // namespace

PLATFORM_API int platformDisplayAvailable() {
    const char* chosen = std::getenv("QT_QPA_PLATFORM");
    if (chosen == nullptr || *chosen == 0)
        return x11DisplayAnswers(std::getenv("DISPLAY")) ||
               waylandDisplayAnswers(std::getenv("WAYLAND_DISPLAY"));
    // Qt tries the entries of a list in turn.
    const std::string list = chosen;
    for (std::size_t begin = 0; begin <= list.size();) {
        const std::size_t end = std::min(list.find(';', begin), list.size());
        if (platformEntryAnswers(list.substr(begin, end - begin))) return 1;
        begin = end + 1;
    }
    return 0;
}
