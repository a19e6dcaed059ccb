// A serial port as a receiver line: COMn: resolved afresh at every open, and left for the
// user's link as soon as that appears beside a fallback port in use.
#pragma once

#include <chrono>
#include <string>

#include "platform/serial.h"
#include "receiver_line.h"
#include "serial_settings.h"

namespace nimbra {

class SerialLine final : public ReceiverLine {
public:
    // The path that stands for COMn:, as serialDevicePath gives it.
    using ResolvePort = int (*)(int port, char* buffer, int capacity);

    SerialLine(const SerialSettings& settings, ResolvePort resolve)
        : settings_(settings), resolve_(resolve) {}
    ~SerialLine() override { close(); }

    bool open() override;
    int read(unsigned char* buffer, int capacity) override;
    void close() override;
    // The device the open port is, links followed; empty while closed.
    const std::string& openDevice() const { return device_; }

private:
    // The device COMn: stands for now, links followed; empty when it cannot be resolved.
    std::string resolveDevice() const;
    PlatformSerialPort* openDevice(const std::string& device) const;

    const SerialSettings& settings_;
    ResolvePort resolve_;
    PlatformSerialPort* port_ = nullptr;
    std::string device_;
    std::chrono::steady_clock::time_point nextLook_{};
};

} // namespace nimbra
