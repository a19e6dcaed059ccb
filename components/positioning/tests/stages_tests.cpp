// The sentence and GPS layers' rings and threads: back-pressure instead of loss, and bytes
// and records that survive a stop.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gps_stage.h"
#include "held_records.h"
#include "kalmo/concurrency.h"
#include "nmea_test_support.h"
#include "platform/serial.h"
#include "sentence_stage.h"
#include "serial_stage.h"
#include "wait_for.h"

namespace {

using nimbra::ReceiverRecord;
using orvik_test::waitFor;

using HeldConsumer = nimbra_test::HeldRecords;

// The pointer is the consumer given to create along with this function. While the consumer is
// held, the delivering thread waits in take, which is how the tests stall a stage.
void toConsumer(void* consumer, const ReceiverRecord& record) {
    static_cast<HeldConsumer*>(consumer)->take(record);
}

// GGA sentences whose seconds of the day count 0, 1, 2, ...
std::string numberedSentences(int count) {
    std::string bytes;
    for (int i = 0; i < count; ++i) bytes += orvik_test::ggaSentence("GP", i);
    return bytes;
}

// Turns the time back into the index numberedSentences used: 00:00:39 gives 39, so a test can
// compare it with its loop counter.
int secondsOf(const ReceiverRecord& record) {
    return record.time.hour * 3600 + record.time.minute * 60 + record.time.second;
}

// Starts the stage with the consumer held; false when it could not be made or started.
template <class Stage>
bool startHeld(Stage& stage, HeldConsumer& consumer) {
    if (!stage.create(toConsumer, &consumer) || stage.start() != 0) return false;
    // Holding after the start is early enough, because the callers store their first bytes or
    // records only once this function has returned.
    consumer.hold();
    return true;
}

class StagesTest : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no stage is created without the
    // concurrency layer.
    void SetUp() override { ASSERT_EQ(initConcurrency(), 0); }
};

TEST_F(StagesTest, StalledParserFillsTheByteRingAndLosesNothing) {
    HeldConsumer consumer;
    nimbra::SentenceStage stage;
    ASSERT_TRUE(startHeld(stage, consumer));
    const int sentences = 40;
    const std::string bytes = numberedSentences(sentences);
    std::atomic<bool> stored{false};
    // The store needs a thread of its own: it blocks until the consumer is released, and that
    // happens further down in this one.
    std::thread reader([&] {
        stage.storeBytes(bytes.data(), static_cast<int>(bytes.size()));
        stored = true;
    });
    // The parser waits with its first record; the ring fills to 81 bytes and the reader
    // waits for room.
    ASSERT_TRUE(waitFor([&] {
        // Both conditions are needed. A full ring alone could still be draining; with the parser
        // held in its first record it stays full.
        return consumer.waiting() == 1 && stage.ring().waiting() == nimbra::ByteRing::slotCount - 1;
    }));
    EXPECT_FALSE(stored);
    consumer.release();
    reader.join();
    // The join only shows that the last bytes have entered the ring. They still have to be parsed
    // and delivered, so the count is awaited before the stop.
    ASSERT_TRUE(waitFor([&] { return consumer.count() == sentences; }));
    stage.stop();
    const auto records = consumer.records();
    for (int i = 0; i < sentences; ++i) EXPECT_EQ(secondsOf(records[i]), i);
}

TEST_F(StagesTest, StalledForwarderFillsTheRecordRingAndLosesNothing) {
    HeldConsumer consumer;
    nimbra::GpsStage stage;
    ASSERT_TRUE(startHeld(stage, consumer));
    const int count = 25;
    std::atomic<int> stored{0};
    std::thread parser([&] {
        for (int i = 0; i < count; ++i) {
            ReceiverRecord record{};
            record.kind = 1;
            // The altitude serves as a running number, by which loss or a changed order shows at
            // the end.
            record.altitude = i;
            stage.storeRecords(&record, nimbra::receiverRecordSize);
            // Counts stores that have returned, so the one waiting for room is not included.
            ++stored;
        }
    });
    // One record in the held forwarder, nine in the ring, the parser waiting with the next.
    ASSERT_TRUE(waitFor([&] {
        return consumer.waiting() == 1 &&
               stage.ring().waiting() == nimbra::RecordRing::slotCount - 1;
    }));
    // One record with the forwarder and nine in the ring make ten, the slot count; the eleventh
    // store has not returned.
    EXPECT_EQ(stored.load(), nimbra::RecordRing::slotCount);
    consumer.release();
    parser.join();
    ASSERT_TRUE(waitFor([&] { return consumer.count() == count; }));
    stage.stop();
    const auto records = consumer.records();
    for (int i = 0; i < count; ++i) EXPECT_EQ(records[i].altitude, i);
}

TEST_F(StagesTest, BytesAndRecordsWaitingAcrossAStopAreDeliveredAfterTheNextStart) {
    HeldConsumer consumer;
    nimbra::GpsStage gps;
    nimbra::SentenceStage sentences;
    ASSERT_TRUE(gps.create(toConsumer, &consumer));
    ASSERT_TRUE(sentences.create(
        [](void* stage, const ReceiverRecord& record) {
            // Chains the stages: the parser's thread puts each parsed record into the GPS stage's
            // ring, and that stage's own thread takes it to the consumer.
            static_cast<nimbra::GpsStage*>(stage)->storeRecords(&record,
                                                                nimbra::receiverRecordSize);
        },
        &gps));
    // Stored while nothing runs: nothing can be delivered yet.
    const std::string bytes = numberedSentences(1);
    sentences.storeBytes(bytes.data(), static_cast<int>(bytes.size()));
    ReceiverRecord waiting{};
    waiting.altitude = 77;
    gps.storeRecords(&waiting, nimbra::receiverRecordSize);
    EXPECT_EQ(consumer.count(), 0u);
    // The record with altitude 77 is already in this ring before the parser starts, so it must
    // arrive ahead of the parsed one. A second start is refused with -6 and leaves the running
    // stage at work.
    ASSERT_EQ(gps.start(), 0);
    EXPECT_EQ(gps.start(), -6);
    ASSERT_EQ(sentences.start(), 0);
    EXPECT_EQ(sentences.start(), -6);
    ASSERT_TRUE(waitFor([&] { return consumer.count() == 2; }));
    const auto records = consumer.records();
    EXPECT_EQ(records[0].altitude, 77);
    EXPECT_EQ(records[1].altitude, 545400);

    // Half a sentence stays in the ring over a stop; the rest completes it after a start.
    sentences.stop();
    // The first sentence is the same in both texts, so cutting off its length leaves the second
    // alone, the one for second 1.
    const std::string next = numberedSentences(2).substr(bytes.size());
    const size_t half = next.size() / 2;
    sentences.storeBytes(next.data(), static_cast<int>(half));
    ASSERT_EQ(sentences.start(), 0);
    sentences.storeBytes(next.data() + half, static_cast<int>(next.size() - half));
    ASSERT_TRUE(waitFor([&] { return consumer.count() == 3; }));
    EXPECT_EQ(secondsOf(consumer.records()[2]), 1);
    // The parser stops first because its callback stores into the GPS stage, the reverse of the
    // starting order.
    sentences.stop();
    gps.stop();
}

TEST_F(StagesTest, FullRingGivesUpOnlyWhenNoParserWillMakeRoom) {
    nimbra::ByteRing ring;
    KalmoSyncSignal* giveUp = createSyncSignal(1, 1);
    const std::string many(100, 'a');
    const auto* manyBytes = reinterpret_cast<const unsigned char*>(many.data());
    // A run longer than the room is stored as far as it fits.
    ASSERT_EQ(ring.store(manyBytes, 100, giveUp), nimbra::ByteRing::slotCount - 1);
    const unsigned char b = 'b';
    // With no consumer active nobody would make room, so a store into the full ring returns 0 at
    // once instead of waiting.
    EXPECT_EQ(ring.store(&b, 1, giveUp), 0);
    EXPECT_EQ(ring.waiting(), nimbra::ByteRing::slotCount - 1);

    ring.setConsumerActive(true);
    std::atomic<int> stored{-1};
    std::thread reader([&] {
        const unsigned char c = 'c';
        stored = ring.store(&c, 1, giveUp);
    });
    // Room may be made only once the store is seen waiting; otherwise it could find a free slot
    // and the wait would go untested.
    ASSERT_TRUE(waitFor([&] { return ring.storesWaiting() == 1; }));
    const std::atomic<bool> never{false};
    const unsigned char* run = nullptr;
    ASSERT_EQ(ring.peek(never, &run), nimbra::ByteRing::slotCount - 1);
    EXPECT_EQ(run[0], 'a');
    // Peek leaves the bytes in place; it is skip that frees a slot and lets the waiting store
    // finish.
    ring.skip(1);
    reader.join();
    EXPECT_EQ(stored.load(), 1);
    std::string rest;
    // The bytes may come in more than one run, so runs are gathered until all 81 are there: 80 of
    // the first fill and the late c.
    while (static_cast<int>(rest.size()) < nimbra::ByteRing::slotCount - 1) {
        const int length = ring.peek(never, &run);
        ASSERT_GT(length, 0);
        rest.append(reinterpret_cast<const char*>(run), static_cast<size_t>(length));
        ring.skip(length);
    }
    EXPECT_EQ(rest, std::string(nimbra::ByteRing::slotCount - 2, 'a') + "c");
    const std::atomic<bool> stop{true};
    // The ring is empty by now, and with the stop flag set peek returns -1 instead of waiting for
    // bytes.
    EXPECT_EQ(ring.peek(stop, &run), -1);
    deleteSyncSignal(giveUp);
}

TEST_F(StagesTest, ReaderStopsWhileTheRingIsFullAndNoParserRuns) {
    char pattern[] = "/tmp/nimbra-stage-XXXXXX";
    const std::string home = mkdtemp(pattern);
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    std::filesystem::create_directories(home + "/orvik/ports");
    char slave[128];
    const int master = serialOpenPseudoTerminal(slave, sizeof slave);
    ASSERT_GE(master, 0);
    // The link makes the pseudo terminal the stage's port com1, so what is written to the master
    // end arrives as received bytes.
    std::filesystem::create_symlink(slave, home + "/orvik/ports/com1");

    // The callback gets a single context pointer but needs both stages, hence the struct.
    struct Layers {
        nimbra::SerialStage serial;
        nimbra::SentenceStage sentences;
    } layers;
    // Created but never started, so nothing drains its ring.
    ASSERT_TRUE(layers.sentences.create([](void*, const ReceiverRecord&) {}, nullptr));
    ASSERT_TRUE(layers.serial.create(
        [](void* context, const unsigned char* data, int length) {
            auto* stack = static_cast<Layers*>(context);
            stack->sentences.storeBytes(data, length, stack->serial.stopSignal());
        },
        &layers));
    ASSERT_EQ(layers.serial.start(), 0);
    ASSERT_TRUE(layers.serial.running());
    const std::string bytes = numberedSentences(4);
    ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ASSERT_TRUE(waitFor(
        [&] { return layers.sentences.ring().waiting() == nimbra::ByteRing::slotCount - 1; }));
    // The stop has to return although the ring is full; a reader that kept waiting for room would
    // hang the test here.
    layers.serial.stop();
    EXPECT_FALSE(layers.serial.running());
    // What is in the ring stays there for a parser.
    EXPECT_EQ(layers.sentences.ring().waiting(), nimbra::ByteRing::slotCount - 1);
    close(master);
    std::filesystem::remove_all(home);
}

} // namespace
