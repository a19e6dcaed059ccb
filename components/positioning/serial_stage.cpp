// The serial layer's settings and reader thread, which opens again a line that is not there
// yet or went away.
#include "serial_stage.h"

#include "gpsd_line.h"
#include "kalmo/base.h"
#include "positioning/source_address.h"
#include "tcp_line.h"
#include "udp_line.h"

namespace nimbra {

namespace {

constexpr std::int32_t reopenWait = 1000000000; // 1 s
// Bytes taken from the line per read, and handed up as one run: a byte at a time woke the
// parser once per byte.
constexpr int readBlock = 512;

} // namespace

// A source that does not parse falls through to the serial port, as an empty one does. The
// SerialLine keeps a reference to settings_, not a copy, so settings_ must not change while the
// line is in use.
std::unique_ptr<ReceiverLine> SerialStage::makeLine() {
    serialLine_ = nullptr;
    SourceAddress source;
    if (!settings_.source.empty() && !parseSourceAddress(settings_.source.c_str(), &source)) {
        switch (source.kind) {
        case SourceKind::gpsd: return std::make_unique<GpsdLine>(source.host, source.port);
        case SourceKind::tcp: return std::make_unique<TcpLine>(source.host, source.port);
        case SourceKind::udp: return std::make_unique<UdpLine>(source.host, source.port);
        case SourceKind::serial: break;
        }
    }
    auto line = std::make_unique<SerialLine>(settings_, resolve_);
    serialLine_ = line.get();
    return line;
}

// Works on a copy, so settings_ keeps the configured rate while the line runs. With autobaud on,
// baudrate 4800 and sentences found at 9600, the copy says 9600; until a rate has worked,
// workingRate is 0 and 4800 stays.
SerialSettings SerialStage::currentSettings() const {
    SerialSettings settings = settings_;
    const int working = serialLine_ != nullptr ? serialLine_->workingRate() : 0;
    if (settings.autobaud && working > 0) settings.baudrate = working;
    return settings;
}

SerialStage::~SerialStage() { stop(); }

// A port that fails with the same text at every retry is told once; a different text is told
// again. start calls this before the reader thread exists and the reader calls it afterwards, so
// reported_ needs no lock.
void SerialStage::reportProblem() {
    const std::string problem = line_ ? line_->openProblem() : std::string();
    if (problem.empty() || problem == reported_) return;
    reported_ = problem;
    if (report_ != nullptr) report_(reportContext_, problem);
}

bool SerialStage::create(Deliver deliver, void* context, SerialLine::ResolvePort resolve) {
    deliver_ = deliver;
    context_ = context;
    resolve_ = resolve;
    return thread_.create();
}

int SerialStage::start() {
    if (running_) return kalmoUnavailable;
    line_ = makeLine();
    if (keeper_ != nullptr) keeper_->restart();
    // Opened here when it can be, so that a start finds the port as it is now.
    lineOpen_ = line_->open();
    if (keeper_ != nullptr) keeper_->setLineOpen(lineOpen_);
    reported_.clear();
    if (!lineOpen_) reportProblem();
    if (thread_.start(readerThread, reinterpret_cast<KalmoWord>(this)) != kalmoOk) {
        serialLine_ = nullptr;
        line_.reset();
        return kalmoFailed;
    }
    running_ = true;
    return kalmoOk;
}

void SerialStage::stop() {
    if (!running_) return;
    running_ = false;
    // The reader uses line_ and, through it, settings_, so it has to end before either is touched
    // below. serialLine_ is cleared only after currentSettings has read the working rate from it.
    thread_.stop(nullptr, nullptr);
    // The next start hunts from the rate that worked.
    settings_ = currentSettings();
    serialLine_ = nullptr;
    line_.reset();
    lineOpen_ = false;
    if (keeper_ != nullptr) keeper_->setLineOpen(false);
}

// Stopping first also stores a found baud rate in settings_, so a text without a baudrate item
// keeps that rate. The stage is started even if it was not running before.
int SerialStage::control(const char* text, std::string* refused) {
    stop();
    applySettingsText(&settings_, text ? text : "", refused);
    start();
    return kalmoOk;
}

int SerialStage::readerThread(KalmoWord argument) {
    auto* stage = reinterpret_cast<SerialStage*>(argument);
    KalmoSyncSignal* stop = stage->thread_.stopSignal();
    ReceiverLine& line = *stage->line_;
    bool open = stage->lineOpen_;
    // start has just tried a line that is not open, so the first retry waits a full second. An
    // open line waits 0: the signal is only polled between reads.
    std::int32_t wait = open ? 0 : reopenWait;
    unsigned char block[readBlock];
    while (receiveSyncSignal(wait, stop) != 0) {
        if (!open) {
            open = line.open();
            if (open && stage->keeper_ != nullptr) stage->keeper_->setLineOpen(true);
            // Forgetting the reason lets the same failure be told again if the line is lost later.
            if (open) stage->reported_.clear();
            else stage->reportProblem();
            wait = open ? 0 : reopenWait;
            continue;
        }
        const int count = line.read(block, readBlock);
        if (count < 0) {
            line.close();
            if (stage->keeper_ != nullptr) stage->keeper_->setLineOpen(false);
            open = false;
            wait = reopenWait;
            continue;
        }
        // Zero bytes means the line is still there but brought nothing; the loop goes back to
        // check the stop signal.
        if (count <= 0) continue;
        if (stage->keeper_ != nullptr) stage->keeper_->noteBytes(block, count);
        stage->deliver_(stage->context_, block, count);
    }
    return 0;
}

} // namespace nimbra
