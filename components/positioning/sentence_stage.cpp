// The sentence layer's byte ring and the parser thread that delivers its records.
#include "sentence_stage.h"

#include "kalmo/base.h"
#include "sentence_parser.h"

namespace nimbra {

namespace {

// Keeps the byte the parser peeked in the ring until it is taken, so a stop between peek
// and take loses nothing.
class RingByteSource final : public ByteSource {
public:
    RingByteSource(ByteRing& ring, KalmoSyncSignal* stop) : ring_(ring), stop_(stop) {}
    int peek() override {
        if (pending_ < 0) pending_ = ring_.peek(stop_);
        return pending_;
    }
    void skip() override {
        if (pending_ < 0) return;
        ring_.skip();
        pending_ = -1;
    }

private:
    ByteRing& ring_;
    KalmoSyncSignal* stop_;
    int pending_ = -1;
};

} // namespace

bool SentenceStage::create(Deliver deliver, void* context) {
    deliver_ = deliver;
    context_ = context;
    return ring_.create() && thread_.create();
}

void SentenceStage::storeBytes(const void* data, int length, KalmoSyncSignal* giveUp) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (int i = 0; i < length; ++i)
        if (!ring_.store(bytes[i], giveUp)) return;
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
    RingByteSource source(stage->ring_, stage->thread_.stopSignal());
    // Large for a thread's stack frame, so it lives here once per run, not per sentence.
    SentenceParser parser;
    for (;;) {
        const int result = parser.parseSentence(source);
        if (result == sentenceEnded) return 0;
        if (result == sentenceDelivered) stage->deliver_(stage->context_, parser.record());
    }
}

} // namespace nimbra
