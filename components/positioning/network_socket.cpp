// TCP and UDP sockets on the system's calls, resolving host names with getaddrinfo.
#include "network_socket.h"

#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace nimbra {

namespace {

// Opens TCP and UDP sockets and reads and writes them with bounded waits, so a caller's loop
// regains control regularly. Both openers try the resolved addresses in turn and give the first
// socket that works, or -1. Reading and writing wait in pollOne before they touch the socket.
constexpr int connectWaitMilliseconds = 1000;
constexpr int readWaitMilliseconds = 250;

addrinfo* resolve(const std::string& host, int port, int type, bool passive) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = type;
    hints.ai_flags = passive ? AI_PASSIVE : 0;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    // An empty host is passed as null, which with AI_PASSIVE resolves to the wildcard address, so
    // a bind then covers all local interfaces.
    if (getaddrinfo(host.empty() ? nullptr : host.c_str(), service.c_str(), &hints, &found) != 0)
        return nullptr;
    return found;
}

// Negative on failure, 0 when the time ran out, else the events that occurred, which can include
// POLLERR or POLLHUP unasked. An interrupted wait starts again with its full time.
int pollOne(int socket, short events, int milliseconds) {
    pollfd waiter{socket, events, 0};
    int ready;
    do {
        ready = poll(&waiter, 1, milliseconds);
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0) return ready;
    return waiter.revents;
}

// Non-blocking, so that an address that does not answer costs a second and not minutes.
int connectTo(const addrinfo& address) {
    const int socket =
        ::socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket < 0) return -1;
    if (connect(socket, address.ai_addr, address.ai_addrlen) == 0) return socket;
    if (errno == EINPROGRESS && pollOne(socket, POLLOUT, connectWaitMilliseconds) > 0) {
        // Writable only means that the attempt is over; SO_ERROR tells whether it succeeded.
        int error = 0;
        socklen_t length = sizeof error;
        if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0)
            return socket;
    }
    close(socket);
    return -1;
}

} // namespace

int connectStream(const std::string& host, int port) {
    addrinfo* found = resolve(host, port, SOCK_STREAM, false);
    int socket = -1;
    for (addrinfo* address = found; address && socket < 0; address = address->ai_next)
        socket = connectTo(*address);
    if (found) freeaddrinfo(found);
    return socket;
}

int bindDatagram(const std::string& address, int port) {
    addrinfo* found = resolve(address, port, SOCK_DGRAM, true);
    int socket = -1;
    for (addrinfo* candidate = found; candidate && socket < 0; candidate = candidate->ai_next) {
        socket = ::socket(candidate->ai_family, candidate->ai_socktype | SOCK_CLOEXEC, 0);
        if (socket < 0) continue;
        const int yes = 1;
        // Has to precede bind to have an effect on it.
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (bind(socket, candidate->ai_addr, candidate->ai_addrlen) != 0) {
            close(socket);
            // Back to -1, so that the loop goes on to the next address.
            socket = -1;
        }
    }
    if (found) freeaddrinfo(found);
    return socket;
}

// Gives the number of bytes read, 0 when nothing came within the wait, and -1 on an error or the
// end of a stream.
int readSocket(int socket, void* buffer, int capacity) {
    if (socket < 0 || capacity <= 0) return -1;
    const int events = pollOne(socket, POLLIN, readWaitMilliseconds);
    if (events < 0) return -1;
    if (events == 0) return 0;
    // A hang-up together with POLLIN still has bytes to read, so only a hang-up alone ends the
    // line here.
    if ((events & (POLLERR | POLLNVAL)) || ((events & POLLHUP) && !(events & POLLIN))) return -1;
    ssize_t count;
    do {
        // Datagram sockets are blocking, and poll can report data that recv then does not find;
        // MSG_DONTWAIT turns that into EAGAIN, answered with 0.
        count = recv(socket, buffer, static_cast<size_t>(capacity), MSG_DONTWAIT);
    } while (count < 0 && errno == EINTR);
    if (count < 0) return (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
    int type = 0;
    socklen_t length = sizeof type;
    // An empty datagram is just that; an empty read of a stream is its end.
    if (count == 0 && getsockopt(socket, SOL_SOCKET, SO_TYPE, &type, &length) == 0 &&
        type == SOCK_STREAM)
        return -1;
    return static_cast<int>(count);
}

bool writeSocket(int socket, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        if (pollOne(socket, POLLOUT, connectWaitMilliseconds) <= 0) return false;
        // send may take only part: after 10 of 35 bytes the next round starts at 10. MSG_NOSIGNAL
        // makes a closed peer an error return and not a SIGPIPE that ends the process.
        const ssize_t count = send(socket, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (count < 0 && errno != EINTR && errno != EAGAIN) return false;
        if (count > 0) done += static_cast<size_t>(count);
    }
    return true;
}

void closeSocket(int socket) {
    if (socket >= 0) close(socket);
}

} // namespace nimbra
