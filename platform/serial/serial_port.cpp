// Serial ports: COMn's path, exclusive opening, line settings, reads that wait at most 250 ms.
#include "platform/serial.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "serial_speed.h"

// Turns a COM number into a device path, opens that path for this program alone, and reads bytes
// from it with a bounded wait. serialOpen gets the path from serialDevicePath and hands it to
// serialOpenPath, which puts the descriptor in a heap record that the other port calls take.
// Opening leaves the line settings as they are, so serialConfigure has to run before reading when
// rate and raw mode matter. serialClose ends the record's life.
struct PlatformSerialPort {
    int descriptor;
};

namespace {

constexpr int readWaitMilliseconds = 250;

// Gives the length the whole path needs, even when it was cut: a folder of 20 characters and port
// 3 give 25 also for a buffer of 22, so the caller must compare with the capacity.
int formatPortLink(int port, char* buffer, int capacity) {
    const int folder = serialPortsFolder(buffer, capacity);
    if (folder < 0) return -1;
    return std::snprintf(buffer + folder, capacity - folder, "/com%d", port) + folder;
}

} // namespace

// Only builds the name and does not check that the folder exists. The length leaves out the
// terminator.
PLATFORM_API int serialPortsFolder(char* buffer, int capacity) {
    if (!buffer || capacity <= 0) return -1;
    // A relative configuration folder counts as none, as the desktop's other programs take it.
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    int length;
    if (configHome && *configHome == '/') {
        length = std::snprintf(buffer, capacity, "%s/orvik/ports", configHome);
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home) return -1;
        length = std::snprintf(buffer, capacity, "%s/.config/orvik/ports", home);
    }
    // snprintf answers the length it wanted to write, so a length equal to the capacity already
    // means a cut text: 8 bytes hold 7 characters.
    return length >= 0 && length < capacity ? length : -1;
}

PLATFORM_API int serialDevicePath(int port, char* buffer, int capacity) {
    if (port < 1 || !buffer || capacity <= 0) return -1;
    int length = formatPortLink(port, buffer, capacity);
    // The user's link wins whenever it is there, even dangling: the receiver it names may
    // be plugged in later.
    struct stat entry;
    // lstat looks at the link itself; stat would follow it and fail on a dangling one. A missing
    // or overlong folder name also falls through to the standard port.
    if (length > 0 && length < capacity && lstat(buffer, &entry) == 0) return length;
    // COM numbers start at 1 and ttyS numbers at 0, so port 4 is /dev/ttyS3.
    length = std::snprintf(buffer, capacity, "/dev/ttyS%d", port - 1);
    if (length < 0 || length >= capacity) return -1;
    return length;
}

PLATFORM_API PlatformSerialPort* serialOpen(int port) {
    char path[4096];
    if (serialDevicePath(port, path, sizeof path) < 0) return nullptr;
    return serialOpenPath(path);
}

PLATFORM_API PlatformSerialPort* serialOpenPath(const char* path) {
    if (!path) return nullptr;
    // O_NONBLOCK keeps open from waiting for a carrier signal, and O_NOCTTY keeps the line from
    // becoming the process's controlling terminal.
    int descriptor = open(path, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return nullptr;
    // Exclusive as the handheld's ports are: the advisory lock keeps out our own kind, the
    // terminal flag everybody but the superuser.
    if (!isatty(descriptor) || flock(descriptor, LOCK_EX | LOCK_NB) != 0 ||
        ioctl(descriptor, TIOCEXCL) != 0) {
        // Closing also gives up the advisory lock if it was already taken.
        close(descriptor);
        return nullptr;
    }
    auto* result = static_cast<PlatformSerialPort*>(std::malloc(sizeof(PlatformSerialPort)));
    if (!result) {
        close(descriptor);
        return nullptr;
    }
    result->descriptor = descriptor;
    return result;
}

PLATFORM_API int serialBaudRateSupported(int baudRate) {
    speed_t speed;
    return platform_serial::speedOfBaudRate(baudRate, &speed);
}

// Answers -5 for settings that cannot be expressed, before the terminal is touched, and -2 when
// the terminal itself refuses.
PLATFORM_API int serialConfigure(PlatformSerialPort* port, const PlatformSerialSettings* settings) {
    if (!port || !settings) return -5;
    speed_t speed;
    if (!platform_serial::speedOfBaudRate(settings->baudRate, &speed)) return -5;
    tcflag_t size;
    // Only the low byte counts: 0x108 is taken as 8 data bits.
    switch (settings->dataBits & 0xFF) {
    case 5: size = CS5; break;
    case 6: size = CS6; break;
    case 7: size = CS7; break;
    case 8: size = CS8; break;
    default: return -5;
    }
    termios state;
    if (tcgetattr(port->descriptor, &state) != 0) return -2;
    state.c_iflag &=
        ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK);
    state.c_oflag &= ~OPOST;
    state.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // Cleared first, so that nothing of an earlier configuration survives the bits set below.
    state.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    // CLOCAL ignores the modem control lines, so a receiver that raises no carrier can still be
    // read.
    state.c_cflag |= size | CREAD | CLOCAL;
    if (settings->parity == serialParityOdd) state.c_cflag |= PARENB | PARODD;
    else if (settings->parity == serialParityEven) state.c_cflag |= PARENB;
    if (settings->parity == serialParityOdd || settings->parity == serialParityEven)
        state.c_iflag |= INPCK;
    // termios knows one or two stop bits only, so one and a half becomes two.
    if (settings->stopBits != serialStopBitsOne) state.c_cflag |= CSTOPB;
    if (settings->flowControl == serialFlowHardware) state.c_cflag |= CRTSCTS;
    if (settings->flowControl == serialFlowSoftware) state.c_iflag |= IXOFF;
    // The 250 ms wait is poll's; VTIME counts tenths and cannot say it.
    state.c_cc[VMIN] = 0;
    state.c_cc[VTIME] = 0;
    if (cfsetispeed(&state, speed) != 0 || cfsetospeed(&state, speed) != 0) return -2;
    if (tcsetattr(port->descriptor, TCSANOW, &state) != 0) return -2;
    return 0;
}

PLATFORM_API int serialRead(PlatformSerialPort* port, void* buffer, int capacity) {
    if (!port || !buffer || capacity <= 0) return -1;
    pollfd waiter{port->descriptor, POLLIN, 0};
    int ready;
    do {
        ready = poll(&waiter, 1, readWaitMilliseconds);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0) return -1;
    if (ready == 0) return 0;
    // A hang-up with bytes still waiting is not yet a failure: those bytes are read first.
    if ((waiter.revents & (POLLERR | POLLNVAL)) ||
        ((waiter.revents & POLLHUP) && !(waiter.revents & POLLIN)))
        return -1;
    ssize_t count;
    do {
        count = read(port->descriptor, buffer, static_cast<size_t>(capacity));
    } while (count < 0 && errno == EINTR);
    // Readiness that has passed by the time of the read counts as no data, like a wait that ran
    // out.
    if (count < 0) return (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
    // Readable yet empty: the far end has hung up.
    if (count == 0) return -1;
    return static_cast<int>(count);
}

PLATFORM_API int serialTerminalBaudRate(int descriptor) {
    termios settings{};
    if (tcgetattr(descriptor, &settings) != 0) return -1;
    return platform_serial::baudRateOfSpeed(cfgetispeed(&settings));
}

PLATFORM_API void serialClose(PlatformSerialPort* port) {
    if (!port) return;
    close(port->descriptor);
    std::free(port);
}
