// Windows of other processes, found through a per-user local socket named after their class,
// and a per-user lock across processes.
//
// The socket is <runtime folder>/platform-window-<class>, the class name percent-encoded.
// A client writes one line, "ping", "front" or "close", and the window's process answers "ok".
#include <QByteArray>
#include <QLocalServer>
#include <QLocalSocket>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "internal.h"
#include "platform/system.h"
#include "remote_command.h"

// Lets processes of one user find each other's windows by class name, bring them to the front or
// ask them to close, and lets them share a named lock. windowPublish listens on a socket whose
// path comes from the class name, and the remote functions derive the same path to connect.
// Windows published by the calling process are reached directly through a map, without the socket.
// The lock uses a file in the same folder and is held for as long as its descriptor stays open.
struct PlatformUserLock {
    int fd;
};

namespace platform {
namespace {

// Applies to each poll in ask, so the wait starts afresh when part of a reply arrives.
constexpr int answerWaitMilliseconds = 3000;

// Returns an empty string when no usable folder exists, and callers must check for that before
// building a path.
std::string runtimeFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime)
        return runtime;
    // Without a runtime folder, a private one of our own in /tmp.
    const std::string folder = "/tmp/platform-" + std::to_string(getuid());
    // The result is ignored because the folder may be there from an earlier run; the checks below
    // decide.
    mkdir(folder.c_str(), 0700);
    struct stat info {};
    // lstat does not follow a symbolic link, so a link placed under this name fails the directory
    // test. The owner must be the current user too.
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid())
        return {};
    // An existing folder may have wider permissions than mkdir would have given it.
    chmod(folder.c_str(), 0700);
    return folder;
}

// Makes a name fit for one path component: "My App/1" becomes "My%20App%2F1". The percent sign is
// itself encoded, so two different names cannot end up as the same text.
std::string encoded(const char16_t* name) {
    const QByteArray utf8 = toQString(name).toUtf8();
    std::string out;
    for (unsigned char c : utf8) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

std::string socketPath(const char16_t* className) {
    const std::string folder = runtimeFolder();
    if (folder.empty() || className == nullptr || *className == 0) return {};
    return folder + "/platform-window-" + encoded(className);
}

// Windows this process published, so that asking about them does not wait on ourselves.
std::map<std::u16string, PlatformWindow*>& localWindows() {
    static std::map<std::u16string, PlatformWindow*> windows;
    return windows;
}

// Limited to the UI thread because the map has no lock. Other threads get null and go through the
// socket, which the UI thread can then answer. An entry whose window has died is dropped when it
// is looked up.
PlatformWindow* localWindow(const char16_t* className) {
    if (className == nullptr || !state().up || !onUiThread()) return nullptr;
    auto it = localWindows().find(className);
    if (it == localWindows().end()) return nullptr;
    if (!isLive(it->second)) {
        localWindows().erase(it);
        return nullptr;
    }
    return it->second;
}

int connectTo(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path needs room for its closing zero. On Linux sun_path has 108 bytes, so 107 characters
    // are the most that fit.
    if (path.empty() || path.size() >= sizeof address.sun_path) return -1;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Sends the command and waits a bounded time for "ok".
int ask(const char16_t* className, const char* command) {
    const int fd = connectTo(socketPath(className));
    if (fd < 0) return -1;
    const std::string line = std::string(command) + "\n";
    // MSG_NOSIGNAL turns a peer that has hung up into a failed send instead of a SIGPIPE that
    // would end the process.
    bool ok = send(fd, line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line.size());
    std::string reply;
    // A stream may deliver the reply in pieces, so it is collected until the newline arrives.
    while (ok && reply.find('\n') == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, answerWaitMilliseconds) <= 0) {
            ok = false;
            break;
        }
        char buffer[64];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            ok = false;
            break;
        }
        reply.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    // "unknown" is a complete reply too, but fails the prefix test and gives -1.
    return ok && reply.rfind("ok", 0) == 0 ? 0 : -1;
}

// Handles the complete lines that have arrived and leaves a partial one for the next readyRead.
// The window may have died since the connection was made, so it is checked for each line.
void serve(QLocalSocket* socket, PlatformWindow* window) {
    while (socket->canReadLine()) {
        const QByteArray line = socket->readLine(static_cast<qint64>(remoteCommandMaxLine) + 2);
        if (!line.endsWith('\n')) break; // longer than any command
        if (!isLive(window)) break;
        switch (remoteCommandParse(line.constData(), static_cast<std::size_t>(line.size() - 1))) {
        case RemoteCommand::front: windowBringToFront(window, 1); break;
        case RemoteCommand::close: messagePost(window, messageClose, 0, 0); break;
        case RemoteCommand::ping: break;
        // continue goes on to the next line, skipping the "ok" below.
        case RemoteCommand::unknown: socket->write("unknown\n"); continue;
        }
        socket->write("ok\n");
    }
    // Bytes that never make a line would pile up for ever.
    if (socket->bytesAvailable() > static_cast<qint64>(remoteCommandMaxLine) &&
        !socket->canReadLine()) {
        socket->abort();
        return;
    }
    socket->flush();
}

} // namespace
} // namespace platform

using namespace platform;

// Makes a live, top-level custom window reachable by its class name. Returns 0 on success or if it
// is already published, and -1 if the name is taken, even by another window of this process.
PLATFORM_API int windowPublish(PlatformWindow* topLevel) {
    if (!onUiThread() || !isLive(topLevel) || topLevel->kind != WindowKind::custom ||
        (topLevel->style & windowStyleChild))
        return -1;
    if (topLevel->publisher != nullptr) return 0;
    const std::string path = socketPath(topLevel->className.c_str());
    if (path.empty()) return -1;
    // A live owner keeps its name; a file left by a process that died is taken over.
    const int probe = connectTo(path);
    if (probe >= 0) {
        close(probe);
        return -1;
    }
    const QString name = QString::fromStdString(path);
    QLocalServer::removeServer(name);
    auto* server = new QLocalServer;
    // Access options take effect when listening starts, so they are set first.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(name)) {
        delete server;
        return -1;
    }
    QObject::connect(server, &QLocalServer::newConnection, server, [server, topLevel] {
        while (QLocalSocket* socket = server->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket,
                             [socket, topLevel] { serve(socket, topLevel); });
            // Data may have arrived before readyRead was connected, and no signal would follow for
            // it.
            serve(socket, topLevel);
        }
    });
    topLevel->publisher = server;
    localWindows()[topLevel->className] = topLevel;
    return 0;
}

// Connecting is enough to show that someone listens. The kernel completes it without the other
// process accepting, so a busy owner does not hold up this call.
PLATFORM_API int remoteWindowExists(const char16_t* className) {
    if (localWindow(className) != nullptr) return 1;
    const int fd = connectTo(socketPath(className));
    if (fd < 0) return 0;
    close(fd);
    return 1;
}

PLATFORM_API int remoteWindowBringToFront(const char16_t* className) {
    if (PlatformWindow* w = localWindow(className)) return windowBringToFront(w, 1) ? 0 : -1;
    return ask(className, "front");
}

PLATFORM_API int remoteWindowPostClose(const char16_t* className) {
    if (PlatformWindow* w = localWindow(className))
        return messagePost(w, messageClose, 0, 0) ? 0 : -1;
    return ask(className, "close");
}

// Blocks until the lock is free, with no time limit. Each call opens the file anew and flock
// belongs to that opening, so a second acquire of the same name in one process waits as well.
// Returns null on failure.
PLATFORM_API PlatformUserLock* userLockAcquire(const char16_t* name) {
    const std::string folder = runtimeFolder();
    if (folder.empty() || name == nullptr || *name == 0) return nullptr;
    const std::string path = folder + "/platform-lock-" + encoded(name);
    // O_CLOEXEC keeps a program started later from inheriting the descriptor and holding the lock
    // after its release here.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    while (flock(fd, LOCK_EX) != 0) {
        // A signal can interrupt the wait, which is then simply resumed.
        if (errno != EINTR) {
            close(fd);
            return nullptr;
        }
    }
    auto* lock = new (std::nothrow) PlatformUserLock{fd};
    // Closing the descriptor also gives up the lock, so a failed allocation does not leave it
    // held.
    if (lock == nullptr) close(fd);
    return lock;
}

// Frees the lock object, so the pointer must not be used again. The file itself stays in the
// folder for the next acquire.
PLATFORM_API void userLockRelease(PlatformUserLock* lock) {
    if (lock == nullptr) return;
    flock(lock->fd, LOCK_UN);
    close(lock->fd);
    delete lock;
}
