// The serial layer's working part: the port, its settings and the reader thread.
#include "serial_stage.h"

#include "kalmo/base.h"

namespace nimbra {

namespace {

constexpr std::int32_t reopenWait = 1000000000; // 1 s
// Bytes taken from the terminal per read; they still go up one at a time.
constexpr int readBlock = 64;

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

SerialStage::~SerialStage() { stop(); }

bool SerialStage::create(Deliver deliver, void* context) {
    deliver_ = deliver;
    context_ = context;
    return thread_.create();
}

int SerialStage::openPort() {
    if (!port_) {
        port_ = serialOpen(settings_.port);
        if (!port_) return kalmoUnavailable;
    }
    const PlatformSerialSettings line = platformSettings(settings_);
    if (serialConfigure(port_, &line) != 0) return kalmoNotFound;
    return kalmoOk;
}

void SerialStage::closePort() {
    serialClose(port_);
    port_ = nullptr;
}

int SerialStage::start() {
    if (running_) return kalmoUnavailable;
    running_ = true;
    if (openPort() != kalmoOk) {
        running_ = false;
        closePort();
        return kalmoOk;
    }
    if (thread_.start(readerThread, reinterpret_cast<KalmoWord>(this)) != kalmoOk) {
        running_ = false;
        closePort();
    }
    return kalmoOk;
}

void SerialStage::stop() {
    if (!running_) return;
    running_ = false;
    thread_.stop(nullptr, nullptr);
    closePort();
}

int SerialStage::control(const char* text, std::string* refused) {
    stop();
    applySettingsText(&settings_, text ? text : "", refused);
    start();
    return kalmoOk;
}

int SerialStage::readerThread(KalmoWord argument) {
    auto* stage = reinterpret_cast<SerialStage*>(argument);
    KalmoSyncSignal* stop = stage->thread_.stopSignal();
    bool reading = true;
    std::int32_t wait = 0;
    unsigned char block[readBlock];
    while (receiveSyncSignal(wait, stop) != 0) {
        if (reading) {
            const int count = serialRead(stage->port_, block, readBlock);
            if (count < 0) {
                reading = false;
                wait = reopenWait;
            }
            for (int i = 0; i < count; ++i) stage->deliver_(stage->context_, block + i, 1);
        } else {
            stage->closePort();
            if (stage->openPort() == kalmoOk) {
                reading = true;
                wait = 0;
            }
        }
    }
    return 0;
}

} // namespace nimbra
