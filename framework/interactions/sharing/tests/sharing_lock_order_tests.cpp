// A passing sink whose pipe handler notifies sharing users, as the database does with every
// new position: the passing mutex is held first, the sharing mutex second. Nothing here probes
// the passing mutex while the sharing one is held: the probe releases and retakes the mutex,
// which would itself be the inversion the thread sanitizer looks for.
#include <atomic>
#include <cstdlib>

#include "kalmo/concurrency.h"
#include "kalmo/passing.h"
#include "sharing_fixture.h"

using namespace sharing_tests;

namespace {

// Joins a passing instance to the sharing one. A pipe from the source runs the sink's handler,
// which calls the provider's notify, which in turn runs the user's notification handler, all on
// the thread that piped.
class SharingLockOrderTest : public SharingTest {
protected:
    void SetUp() override {
        // Must come first, since make() below creates its performers in the sharing instance that
        // the base fixture sets up.
        SharingTest::SetUp();
        passingInteraction = dataTransportByPassingInteractionInit();
        passing = interaction_tests::produceFrom(passingInteraction);
        ASSERT_NE(passing, nullptr);
        // The pipe handler cannot capture and its sink has context 0, so this static pointer is
        // its only way to the fixture. It has to be set before the first pipe.
        current = this;

        user = &make("mapView", true, false, false);
        database = &make("database", false, true, false);
        ASSERT_EQ(registerPerformer(instance, 0, user->performer), 0);
        ASSERT_EQ(registerPerformer(instance, 1, database->performer), 0);

        sinkTable.pipeHandler = [](Performer* sink, KalmoWord, const void* data, int) {
            SharingLockOrderTest* test = current;
            test->passingHeldInPipe = interaction_tests::callerHoldsMutex(sink->instance);
            KalmoWord item = *static_cast<const KalmoWord*>(data);
            Performer* provider = test->database->performer;
            // Both calls carry query 1, the same item and detail 0, and differ in kind, 3 then 4.
            // Each takes and releases the sharing mutex by itself, while the passing mutex spans
            // the two and keeps the pair together.
            test->database->provider.notify(provider, test->user->performer, 1, item, 0, 3);
            test->database->provider.notify(provider, test->user->performer, 1, item, 0, 4);
            // Probed again once the sharing mutex is released, to show that notify did not give up
            // the passing mutex on the way.
            test->passingHeldAfterNotify = interaction_tests::callerHoldsMutex(sink->instance);
            return 0;
        };
        sink = generateDataTransportByPassingPerformer(passing, "database", 0, nullptr, &sinkTable,
                                                       nullptr);
        source = generateDataTransportByPassingPerformer(passing, "positioning", 0, &sourceTable,
                                                         nullptr, nullptr);
        ASSERT_EQ(registerPerformer(passing, 0, sink), 0);
        ASSERT_EQ(registerPerformer(passing, 1, source), 0);
    }
    void TearDown() override {
        // The performers go before their instance, and the interaction is freed last because dump
        // is called through it.
        EXPECT_EQ(deleteDataTransportByPassingPerformer(passing, sink), 0);
        EXPECT_EQ(deleteDataTransportByPassingPerformer(passing, source), 0);
        EXPECT_EQ(passingInteraction->dump(passing), 0);
        std::free(passingInteraction);
        SharingTest::TearDown();
    }

    static inline SharingLockOrderTest* current = nullptr;
    Interaction* passingInteraction = nullptr;
    InteractionInstance* passing = nullptr;
    // The tables are fixture members because the performers refer to them until TearDown deletes
    // them.
    DataTransportByPassingSinkTable sinkTable{};
    DataTransportByPassingSourceTable sourceTable{};
    Performer* sink = nullptr;
    Performer* source = nullptr;
    Participant* user = nullptr;
    Participant* database = nullptr;
    bool passingHeldInPipe = false;
    bool passingHeldAfterNotify = false;
};

TEST_F(SharingLockOrderTest, PipeHandlerNotifiesUnderBothMutexes) {
    KalmoWord item = 5;
    // The handler reads a whole KalmoWord from the data, so the piped buffer must hold at least
    // one.
    EXPECT_EQ(sourceTable.pipe(source, 0, &item, sizeof item), 0);
    EXPECT_TRUE(passingHeldInPipe);
    EXPECT_TRUE(passingHeldAfterNotify);
    // Each notification adds query, item, detail and kind: 1, 5, 0, 3 and then 1, 5, 0, 4. The
    // mutex flags are noted once per call, hence two of them.
    EXPECT_EQ(user->calls.words, (std::vector<KalmoWord>{1, 5, 0, 3, 1, 5, 0, 4}));
    EXPECT_EQ(user->calls.underMutex, (std::vector<bool>{true, true}));
}

// A forwarder thread pipes positions while the user-interface thread works on queries; with
// the locks taken in one order both finish and every notification arrives, in pairs.
struct Forwarder {
    DataTransportByPassingSourceTable* table;
    Performer* source;
    int rounds;
};

int forward(KalmoWord argument) {
    auto* forwarder = reinterpret_cast<Forwarder*>(argument);
    // The loop variable can be piped by address because the handler copies the item before pipe
    // returns.
    for (KalmoWord item = 1; item <= forwarder->rounds; ++item)
        forwarder->table->pipe(forwarder->source, 0, &item, sizeof item);
    // This is the value that waitThreadTermination hands back, so the test can tell that the loop
    // ran to its end.
    return forwarder->rounds;
}

TEST_F(SharingLockOrderTest, ForwarderAndUserInterfaceThreadsDoNotDeadlock) {
    constexpr int rounds = 400;
    std::vector<KalmoWord> kinds;
    std::vector<KalmoWord> items;
    // Counted from the end, the kind is the last word and the item the third last: for 1, 5, 0, 3
    // that gives 3 and 5. The two vectors need no lock of their own, as the hook runs under the
    // sharing mutex and they are read only after the thread has ended.
    user->calls.onNotification = [&](Performer*) {
        kinds.push_back(user->calls.words[user->calls.words.size() - 1]);
        items.push_back(user->calls.words[user->calls.words.size() - 3]);
    };
    // Lives on this stack and is used by the thread, so the function must not be left before the
    // wait below once the thread runs.
    Forwarder forwarder{&sourceTable, source, rounds};
    KalmoThread* thread = createThread(forward, reinterpret_cast<KalmoWord>(&forwarder));
    ASSERT_NE(thread, nullptr);
    ASSERT_EQ(startThread(thread), 0);
    int opened = 0;
    for (int i = 0; i < rounds; ++i) {
        KalmoWord handle = 0;
        KalmoWord* array = nullptr;
        int count = 0;
        if (user->user.open(user->performer, "database:/lai", &handle, &array, &count) == 0)
            ++opened;
        // The array belongs to the caller. It is null here because nextItems is empty, and freeing
        // null does nothing.
        std::free(array);
        user->user.access(user->performer, 1, 0, 0, 0, 0);
        // The provider hands out handle 100 in each round, so this close removes the single record
        // before the next open adds one; that is why the list is empty at the end.
        user->user.close(user->performer, handle, 0);
    }
    EXPECT_EQ(waitThreadTermination(-1, 1, &thread), rounds);
    deleteThread(thread);
    EXPECT_EQ(opened, rounds);
    // 400 rounds with two notifications each make 800 entries. This has to be an ASSERT, as the
    // loop below indexes up to 2 * rounds - 1.
    ASSERT_EQ(kinds.size(), 2u * rounds);
    // Round i = 0 checks entries 0 and 1: kinds 3 and 4, both with item 1. A pair split by another
    // item would show up here.
    for (int i = 0; i < rounds; ++i) {
        EXPECT_EQ(kinds[2 * i], 3);
        EXPECT_EQ(kinds[2 * i + 1], 4);
        EXPECT_EQ(items[2 * i], i + 1);
        EXPECT_EQ(items[2 * i + 1], i + 1);
    }
    EXPECT_TRUE(openRecords().empty());
}

} // namespace
