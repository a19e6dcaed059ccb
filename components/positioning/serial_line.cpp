// The serial port line: opening COMn: with the line settings, and moving to the device COMn:
// stands for whenever that changes under a working port.
#include "serial_line.h"

#include <climits>
#include <cstdlib>

namespace nimbra {

namespace {

// How often an open port checks whether COMn: now stands for another device.
constexpr std::chrono::seconds lookAgain{1};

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
    if (device.empty()) return false;
    port_ = openDevice(device);
    if (!port_) return false;
    device_ = device;
    nextLook_ = std::chrono::steady_clock::now() + lookAgain;
    return true;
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
            }
        }
    }
    return serialRead(port_, buffer, capacity);
}

void SerialLine::close() {
    serialClose(port_);
    port_ = nullptr;
    device_.clear();
}

} // namespace nimbra
