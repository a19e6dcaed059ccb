// The sentence layer's byte ring and the parser thread that delivers its records.
#include "sentence_stage.h"

#include "kalmo/base.h"
#include "sentence_parser.h"

namespace nimbra {

namespace {

// Reads the ring one run at a time and gives back only the bytes the parser took, so a stop
// between peek and take loses nothing.
class RingByteSource final : public ByteSource {
public:
    RingByteSource(ByteRing& ring, const std::atomic<bool>& stop) : ring_(ring), stop_(stop) {}
    RingByteSource(const RingByteSource&) = delete;
    RingByteSource& operator=(const RingByteSource&) = delete;
    ~RingByteSource() override { giveBackTaken(); }
    int peek() override {
        if (stop_.load(std::memory_order_relaxed)) {
            giveBackTaken();
            return -1;
        }
        if (taken_ == length_) {
            giveBackTaken();
            const int length = ring_.peek(stop_, &run_);
            if (length < 0) return -1;
            length_ = length;
        }
        return run_[taken_];
    }
    void skip() override {
        if (taken_ < length_) ++taken_;
    }

private:
    void giveBackTaken() {
        if (taken_ > 0) ring_.skip(taken_);
        taken_ = 0;
        length_ = 0;
    }

    ByteRing& ring_;
    const std::atomic<bool>& stop_;
    const unsigned char* run_ = nullptr;
    int length_ = 0; // bytes of the run
    int taken_ = 0;  // of them, taken by the parser
};

} // namespace

bool SentenceStage::create(Deliver deliver, void* context) {
    deliver_ = deliver;
    context_ = context;
    return thread_.create();
}

void SentenceStage::storeBytes(const void* data, int length, KalmoSyncSignal* giveUp) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (length > 0) {
        const int stored = ring_.store(bytes, length, giveUp);
        if (stored == 0) return;
        bytes += stored;
        length -= stored;
    }
}

int SentenceStage::start() {
    if (thread_.running()) return kalmoUnavailable;
    ring_.setConsumerActive(true);
    const int result = thread_.start(parserThread, reinterpret_cast<KalmoWord>(this));
    if (result != kalmoOk) ring_.setConsumerActive(false);
    return result;
}

void SentenceStage::stop() {
    thread_.stop([](void* ring) { static_cast<ByteRing*>(ring)->wake(); }, &ring_);
    ring_.setConsumerActive(false);
}

void SentenceStage::finishInput() { ring_.finishInput(); }

void SentenceStage::awaitEnd() {
    thread_.join();
    ring_.setConsumerActive(false);
}

int SentenceStage::parserThread(KalmoWord argument) {
    auto* stage = reinterpret_cast<SentenceStage*>(argument);
    RingByteSource source(stage->ring_, stage->thread_.stopRequested());
    // Large for a thread's stack frame, so it lives here once per run, not per sentence.
    SentenceParser parser;
    for (;;) {
        const int result = parser.parseSentence(source);
        if (result == sentenceEnded) return 0;
        if (result != sentenceDelivered) continue;
        if (stage->keeper_ != nullptr) stage->keeper_->noteSentence(parser.news(), parser.record());
        stage->deliver_(stage->context_, parser.record());
    }
}

} // namespace nimbra
