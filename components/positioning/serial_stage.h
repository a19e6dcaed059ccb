// The working part of the serial layer: the port settings, the receiver line (the serial port,
// or gpsd, TCP or UDP as the settings' source says) and the reader thread, which pipes every
// run of bytes it reads on at once and, while the line cannot be opened or after it went away,
// opens it again once a second.
#pragma once

#include <string>
#include <memory>

#include "layer_thread.h"
#include "receiver_line.h"
#include "receiver_status_keeper.h"
#include "serial_line.h"
#include "positioning/serial_settings.h"

namespace nimbra {

class SerialStage {
public:
    // Called on the reader thread with each run of bytes read.
    using Deliver = void (*)(void* context, const unsigned char* data, int length);

    SerialStage() = default;
    SerialStage(const SerialStage&) = delete;
    SerialStage& operator=(const SerialStage&) = delete;
    ~SerialStage();

    // resolve says what COMn: stands for; tests put their own fallback port in.
    bool create(Deliver deliver, void* context, SerialLine::ResolvePort resolve = serialDevicePath);
    // Called on the reader thread when the line cannot be opened, once for each new reason.
    using Report = void (*)(void* context, const std::string& problem);
    void setProblemReport(Report report, void* context) {
        report_ = report;
        reportContext_ = context;
    }
    // Told whenever the line opens or closes; null for none.
    void setStatusKeeper(ReceiverStatusKeeper* keeper) { keeper_ = keeper; }
    // kalmoUnavailable when running, kalmoFailed when the reader cannot be started; otherwise
    // kalmoOk, also when the line cannot be opened yet: the reader keeps trying.
    int start();
    void stop();
    // Stops, applies the settings text, starts. 0. The items whose values no port takes, and
    // whose defaults were used instead, are added to refused.
    int control(const char* text, std::string* refused = nullptr);
    // With the automatic baud rate, the rate that worked is the one written.
    int getControl(char** text) const { return formatSettingsText(currentSettings(), text); }
    bool running() const { return running_; }
    const SerialSettings& settings() const { return settings_; }
    // Set while the reader is being stopped.
    KalmoSyncSignal* stopSignal() const { return thread_.stopSignal(); }

private:
    std::unique_ptr<ReceiverLine> makeLine();
    SerialSettings currentSettings() const;
    void reportProblem();
    static int readerThread(KalmoWord argument);

    SerialSettings settings_;
    SerialLine::ResolvePort resolve_ = serialDevicePath;
    std::unique_ptr<ReceiverLine> line_;
    SerialLine* serialLine_ = nullptr; // line_ when it is the serial port
    bool lineOpen_ = false;
    bool running_ = false;
    LayerThread thread_;
    Deliver deliver_ = nullptr;
    void* context_ = nullptr;
    ReceiverStatusKeeper* keeper_ = nullptr;
    Report report_ = nullptr;
    void* reportContext_ = nullptr;
    std::string reported_; // the last reason told, until the line opens
};

} // namespace nimbra
