// The working part of the serial layer: the port settings, the open port and the reader
// thread, which pipes every byte on one at a time and reopens the port once a second after
// the line went away.
#pragma once

#include <string>

#include "layer_thread.h"
#include "platform/serial.h"
#include "serial_settings.h"

namespace nimbra {

class SerialStage {
public:
    // Called on the reader thread with one byte at a time.
    using Deliver = void (*)(void* context, const unsigned char* data, int length);

    SerialStage() = default;
    SerialStage(const SerialStage&) = delete;
    SerialStage& operator=(const SerialStage&) = delete;
    ~SerialStage();

    bool create(Deliver deliver, void* context);
    // kalmoUnavailable when running; otherwise kalmoOk, also when the port could not be opened
    // (then no reader runs until the next start).
    int start();
    void stop();
    // Stops, applies the settings text, starts. 0. The items whose values no port takes, and
    // whose defaults were used instead, are added to refused.
    int control(const char* text, std::string* refused = nullptr);
    int getControl(char** text) const { return formatSettingsText(settings_, text); }
    bool running() const { return running_; }
    const SerialSettings& settings() const { return settings_; }
    // Set while the reader is being stopped.
    KalmoSyncSignal* stopSignal() const { return thread_.stopSignal(); }

private:
    int openPort();
    void closePort();
    static int readerThread(KalmoWord argument);

    SerialSettings settings_;
    PlatformSerialPort* port_ = nullptr;
    bool running_ = false;
    LayerThread thread_;
    Deliver deliver_ = nullptr;
    void* context_ = nullptr;
};

} // namespace nimbra
