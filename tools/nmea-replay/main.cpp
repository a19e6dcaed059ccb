// nmea-replay [--baud N] [--loop] [--skip-comments] [--link PATH] [--linger-ms N] FILE
//
// A simulated receiver: makes a pseudo-terminal, prints the path of its slave side on the
// first line of standard output, and plays FILE into it at the pace a serial line of N baud
// (default 4800; ten bit times per byte) would carry it, from the start again after the end
// with --loop. --link makes PATH a symbolic link to the slave (e.g. the COMn: link
// $XDG_CONFIG_HOME/orvik/ports/com1), --skip-comments leaves out lines that begin with "#",
// and --linger-ms keeps the terminal open that long after the last byte (default 1000) so
// that a reader can take what is still in flight.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "platform/serial.h"
#include "replay_pacing.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: nmea-replay [--baud N] [--loop] [--skip-comments] [--link PATH] "
                 "[--linger-ms N] FILE\n");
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

bool makeLink(const std::string& target, const std::string& link) {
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

} // namespace

int main(int argc, char** argv) {
    long baud = 4800;
    long lingerMilliseconds = 1000;
    bool loop = false;
    bool skipComments = false;
    const char* link = nullptr;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--loop") loop = true;
        else if (argument == "--skip-comments") skipComments = true;
        else if (argument == "--baud" && i + 1 < argc) baud = std::atol(argv[++i]);
        else if (argument == "--linger-ms" && i + 1 < argc)
            lingerMilliseconds = std::atol(argv[++i]);
        else if (argument == "--link" && i + 1 < argc) link = argv[++i];
        else if (argument[0] == '-' || path) return usage();
        else path = argv[i];
    }
    if (!path || baud <= 0 || lingerMilliseconds < 0) return usage();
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
    if (link && !makeLink(slave, link)) {
        std::fprintf(stderr, "nmea-replay: cannot link %s\n", link);
        return 1;
    }
    std::printf("%s\n", slave);
    std::fflush(stdout);

    nmea_replay::LinePacer pacer(baud);
    do {
        for (size_t at = 0; at < content.size();) {
            const size_t chunk = std::min(content.size() - at, pacer.chunkBytes());
            pacer.waitForSlot(chunk);
            if (!writeAll(master, content.data() + at, chunk)) {
                std::fprintf(stderr, "nmea-replay: the terminal went away\n");
                return 1;
            }
            at += chunk;
        }
    } while (loop);
    const timespec linger{lingerMilliseconds / 1000, (lingerMilliseconds % 1000) * 1000000};
    nanosleep(&linger, nullptr);
    close(master);
    return 0;
}
