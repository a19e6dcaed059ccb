// The serial port line: opening COMn: with the line settings, and moving to the device COMn:
// stands for whenever that changes under a working port.
#include "serial_line.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <cstdlib>
#include <iterator>

namespace nimbra {

namespace {

// How often an open port checks whether COMn: now stands for another device.
constexpr std::chrono::seconds lookAgain{1};
// How long a rate is given to bring a good sentence: a receiver sends at least once a second.
constexpr std::chrono::milliseconds huntTime{2000};

PlatformSerialSettings platformSettings(const SerialSettings& settings) {
    PlatformSerialSettings result;
    result.baudRate = settings.baudrate;
    result.dataBits = settings.databits;
    result.parity = settings.parity;
    result.stopBits = settings.stopbits == 0   ? serialStopBitsOne
                      : settings.stopbits == 1 ? serialStopBitsOneAndHalf
                                               : serialStopBitsTwo;
    result.flowControl = settings.dataflowcontrol;
    return result;
}

} // namespace

std::string SerialLine::resolveDevice() const {
    char path[4096];
    if (!settings_.device.empty()) {
        char device[PATH_MAX];
        return realpath(settings_.device.c_str(), device) ? std::string(device) : settings_.device;
    }
    if (resolve_(settings_.port, path, sizeof path) < 0) return {};
    // A dangling link keeps its own name: nothing can be opened there yet.
    char device[PATH_MAX];
    return realpath(path, device) ? std::string(device) : std::string(path);
}

PlatformSerialPort* SerialLine::openDevice(const std::string& device) const {
    PlatformSerialPort* port = serialOpenPath(device.c_str());
    if (!port) return nullptr;
    const PlatformSerialSettings line = platformSettings(settings_);
    if (serialConfigure(port, &line) != 0) {
        serialClose(port);
        return nullptr;
    }
    return port;
}

bool SerialLine::open() {
    close();
    const std::string device = resolveDevice();
    if (device.empty()) {
        problem_ = "COM" + std::to_string(settings_.port) + ": stands for no device";
        return false;
    }
    errno = 0;
    port_ = openDevice(device);
    if (!port_) {
        const int error = errno;
        problem_ = "cannot open the receiver's port " + device;
        if (error != 0) problem_ += std::string(": ") + std::strerror(error);
        // The usual reason on Linux: gpsd took the receiver as it was plugged in.
        if (error == EWOULDBLOCK || error == EBUSY)
            problem_ += " (another program, gpsd perhaps, has it open)";
        return false;
    }
    problem_.clear();
    device_ = device;
    nextLook_ = std::chrono::steady_clock::now() + lookAgain;
    // A receiver found again starts at the rate that worked for it.
    if (settings_.autobaud)
        startHunt(workingRate_.load() > 0 ? workingRate_.load() : settings_.baudrate);
    return true;
}

void SerialLine::startHunt(int rate) {
    huntRate_ = rate;
    PlatformSerialSettings line = platformSettings(settings_);
    line.baudRate = rate;
    serialConfigure(port_, &line);
    sniffer_.reset();
    huntUntil_ = std::chrono::steady_clock::now() + huntTime;
}

void SerialLine::huntOn(const unsigned char* bytes, int count) {
    if (sniffer_.feed(bytes, count)) {
        workingRate_.store(huntRate_);
        huntRate_ = 0;
        return;
    }
    if (std::chrono::steady_clock::now() < huntUntil_) return;
    // The next rate up, after the last the first again.
    int next = receiverBaudRates[0];
    for (std::size_t i = 0; i + 1 < std::size(receiverBaudRates); ++i) {
        if (receiverBaudRates[i] == huntRate_) next = receiverBaudRates[i + 1];
    }
    startHunt(next);
}

int SerialLine::read(unsigned char* buffer, int capacity) {
    if (!port_) return -1;
    const auto now = std::chrono::steady_clock::now();
    if (now >= nextLook_) {
        nextLook_ = now + lookAgain;
        // A link made or mended while the fallback port is open wins, once its device
        // opens; until then the working port is kept.
        const std::string device = resolveDevice();
        if (!device.empty() && device != device_) {
            if (PlatformSerialPort* better = openDevice(device)) {
                serialClose(port_);
                port_ = better;
                device_ = device;
                if (settings_.autobaud)
                    startHunt(workingRate_.load() > 0 ? workingRate_.load() : settings_.baudrate);
            }
        }
    }
    const int count = serialRead(port_, buffer, capacity);
    if (count >= 0 && huntRate_ != 0) huntOn(buffer, count);
    return count;
}

void SerialLine::close() {
    serialClose(port_);
    port_ = nullptr;
    device_.clear();
    huntRate_ = 0;
}

} // namespace nimbra
