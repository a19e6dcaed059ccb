// nmea-replay [--baud N] [--loop] [--skip-comments] [--link PATH [--replace-link]]
//             [--linger-ms N] [--strict-rate] FILE
//
// A simulated receiver: makes a pseudo-terminal, prints the path of its slave side on the
// first line of standard output, and plays FILE into it at the pace a serial line of N baud
// (default 4800; ten bit times per byte) would carry it, from the start again after the end
// with --loop. --link makes PATH a symbolic link to the slave (e.g. the COMn: link
// $XDG_CONFIG_HOME/orvik/ports/com1) and removes it again when the replay ends (at the end,
// on an error, on SIGINT, SIGTERM or SIGHUP), if it still points at this replay's slave. Anything
// already at PATH is refused, since a link left behind points at another process's
// terminal or at nothing; --replace-link replaces it. --skip-comments leaves out lines that
// begin with "#", and --linger-ms keeps the terminal open that long after the last byte
// (default 1000) so that a reader can take what is still in flight. --strict-rate plays the
// receiver of a real line: while the reader has set the terminal to another rate than N, it
// gets the framing garbage a wrong rate gives (every byte with its top bit set, no "$" and no
// line end) instead of the sentences; the terminal starts at 1200 baud, a rate nobody uses.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <termios.h>
#include <unistd.h>

#include "platform/serial.h"
#include "replay_pacing.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: nmea-replay [--baud N] [--loop] [--skip-comments] "
                 "[--link PATH [--replace-link]] [--linger-ms N] FILE\n"
                 "  --link PATH     link PATH to the terminal while the replay runs; refused\n"
                 "                  when something exists at PATH\n"
                 "  --replace-link  replace what exists at PATH\n"
                 "  --strict-rate   garble the bytes while the terminal is set to another rate\n");
    return 2;
}

std::string withoutComments(const std::string& text) {
    std::string result;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        if (text[at] != '#') result.append(text, at, end - at);
        at = end;
    }
    return result;
}

// The link this replay makes and its target, for the removal at the end; fixed before the
// signal handlers are installed, and removed only while it points at the target.
std::string ownLink;
std::string ownTarget;

// Removes the link unless someone has put another in its place since. Safe in a signal
// handler: only readlink, unlink and no allocation.
void removeOwnLink() {
    if (ownLink.empty()) return;
    char target[256];
    const ssize_t length = readlink(ownLink.c_str(), target, sizeof target);
    if (length == static_cast<ssize_t>(ownTarget.size()) &&
        std::memcmp(target, ownTarget.data(), ownTarget.size()) == 0)
        unlink(ownLink.c_str());
}

void endOnSignal(int signalNumber) {
    removeOwnLink();
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

// Without replace, symlink itself refuses an existing path, so no check can race with it.
bool makeLink(const std::string& target, const std::string& link, bool replace) {
    if (!replace) return symlink(target.c_str(), link.c_str()) == 0;
    const std::string temporary = link + ".new";
    unlink(temporary.c_str());
    return symlink(target.c_str(), temporary.c_str()) == 0 &&
           rename(temporary.c_str(), link.c_str()) == 0;
}

// Writes all of it; a master whose slave is not (or no longer) open may refuse for a while.
bool writeAll(int master, const char* data, size_t length) {
    while (length > 0) {
        const ssize_t written = write(master, data, length);
        if (written < 0) {
            if (errno == EINTR) continue;
            if (errno == EIO || errno == EAGAIN) {
                const timespec pause{0, 10000000};
                nanosleep(&pause, nullptr);
                continue;
            }
            return false;
        }
        data += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

// The rate the reader set on the terminal (the master sees the slave's settings) is the
// replay's own.
bool readerRateMatches(int master, long baud) {
    const int rate = serialTerminalBaudRate(master);
    return rate < 0 || rate == baud;
}

std::string garbled(const char* data, size_t length) {
    std::string bytes(data, length);
    for (char& c : bytes) c = static_cast<char>(static_cast<unsigned char>(c) | 0x80u);
    return bytes;
}

} // namespace

int main(int argc, char** argv) {
    long baud = 4800;
    long lingerMilliseconds = 1000;
    bool loop = false;
    bool skipComments = false;
    bool replaceLink = false;
    bool strictRate = false;
    const char* link = nullptr;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--loop") loop = true;
        else if (argument == "--skip-comments") skipComments = true;
        else if (argument == "--replace-link") replaceLink = true;
        else if (argument == "--strict-rate") strictRate = true;
        else if (argument == "--baud" && i + 1 < argc) baud = std::atol(argv[++i]);
        else if (argument == "--linger-ms" && i + 1 < argc)
            lingerMilliseconds = std::atol(argv[++i]);
        else if (argument == "--link" && i + 1 < argc) link = argv[++i];
        else if (argument[0] == '-' || path) return usage();
        else path = argv[i];
    }
    if (!path || baud <= 0 || lingerMilliseconds < 0 || (replaceLink && !link)) return usage();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "nmea-replay: cannot open %s\n", path);
        return 1;
    }
    std::string content{std::istreambuf_iterator<char>(in), {}};
    if (skipComments) content = withoutComments(content);
    if (content.empty()) {
        std::fprintf(stderr, "nmea-replay: %s holds nothing to play\n", path);
        return 1;
    }

    char slave[128];
    const int master = serialOpenPseudoTerminal(slave, sizeof slave);
    if (master < 0) {
        std::fprintf(stderr, "nmea-replay: cannot make a pseudo-terminal\n");
        return 1;
    }
    // A new terminal is at 38400 until its reader sets a rate; a receiver at that rate would
    // otherwise seem heard before anybody chose it. Set before the link
    // appears, so that no reader finds the terminal at that rate.
    if (strictRate) {
        termios settings{};
        if (tcgetattr(master, &settings) == 0) {
            cfsetispeed(&settings, B1200);
            cfsetospeed(&settings, B1200);
            tcsetattr(master, TCSANOW, &settings);
        }
    }
    if (link) {
        // Handlers first, so that no signal can leave the link behind.
        ownLink = link;
        ownTarget = slave;
        for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) std::signal(signalNumber, endOnSignal);
        if (!makeLink(slave, link, replaceLink)) {
            if (errno == EEXIST)
                std::fprintf(stderr,
                             "nmea-replay: %s exists; not replacing it (give --replace-link "
                             "to replace it)\n",
                             link);
            else
                std::fprintf(stderr, "nmea-replay: cannot link %s: %s\n", link,
                             std::strerror(errno));
            return 1;
        }
    }
    std::printf("%s\n", slave);
    std::fflush(stdout);

    nmea_replay::LinePacer pacer(baud);
    do {
        for (size_t at = 0; at < content.size();) {
            const size_t chunk = std::min(content.size() - at, pacer.chunkBytes());
            pacer.waitForSlot(chunk);
            const std::string wrongRate = strictRate && !readerRateMatches(master, baud)
                                              ? garbled(content.data() + at, chunk)
                                              : std::string();
            const bool written = wrongRate.empty()
                                     ? writeAll(master, content.data() + at, chunk)
                                     : writeAll(master, wrongRate.data(), wrongRate.size());
            if (!written) {
                std::fprintf(stderr, "nmea-replay: the terminal went away\n");
                removeOwnLink();
                return 1;
            }
            at += chunk;
        }
    } while (loop);
    const timespec linger{lingerMilliseconds / 1000, (lingerMilliseconds % 1000) * 1000000};
    nanosleep(&linger, nullptr);
    removeOwnLink();
    close(master);
    return 0;
}
