// A serial port as a receiver line: the chosen device, or COMn: resolved afresh at every open
// and left for the user's link as soon as that appears beside a fallback port in use; with the
// automatic baud rate, each rate in turn until checksummed sentences arrive.
#pragma once

#include <atomic>
#include <chrono>
#include <string>

#include "platform/serial.h"
#include "nmea_sniffer.h"
#include "receiver_line.h"
#include "positioning/serial_settings.h"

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
    std::string openProblem() const override { return problem_; }
    // The device the open port is, links followed; empty while closed.
    const std::string& openDevice() const { return device_; }
    // With the automatic baud rate: the rate at which sentences arrived, 0 until one did.
    // Read from any thread.
    int workingRate() const { return workingRate_.load(); }

private:
    // The device COMn: stands for now, links followed; empty when it cannot be resolved.
    std::string resolveDevice() const;
    PlatformSerialPort* openDevice(const std::string& device) const;

    const SerialSettings& settings_;
    ResolvePort resolve_;
    PlatformSerialPort* port_ = nullptr;
    std::string device_;
    std::string problem_;
    std::chrono::steady_clock::time_point nextLook_{};
    void startHunt(int rate);
    void huntOn(const unsigned char* bytes, int count);

    // The automatic baud rate's hunt: the rate tried now, until when, and what it has seen.
    int huntRate_ = 0;
    std::chrono::steady_clock::time_point huntUntil_{};
    NmeaSniffer sniffer_;
    std::atomic<int> workingRate_{0};
};

} // namespace nimbra
