// Distribution across threads: requests answered later through a sync signal, senders on
// several threads at once, and receivers joining while events flow.
#include <atomic>
#include <thread>

#include "event_fixture.h"

namespace event_test {
namespace {

// The payload of a request whose sender waits: the handler's worker fills the answer and
// then sets the signal.
struct LoadRequest {
    const char* url;
    // Set by the worker as its last step; until then the request and its url must stay alive.
    KalmoSyncSignal* done;
    int result;
};

// The handler has no other way to hand over its thread, so the test joins and deletes it through
// this pointer.
std::thread* worker = nullptr;

// Like the database: takes the load request and completes it on a thread of its own.
int completeLaterOnAWorker(Performer* receiver, const Event* event) {
    recordEvent(receiver, event);
    // Other events are recorded and otherwise ignored, so their payload is never taken for a
    // request.
    if (event->eventClass != eventClassOrvik || event->code != eventLoadMap) return 0;
    auto* request = reinterpret_cast<LoadRequest*>(event->payload);
    worker = new std::thread([request] {
        // The length of the url serves as an answer that is easy to check: file:/maps/a.jpg has 16
        // characters.
        request->result = static_cast<int>(std::char_traits<char>::length(request->url));
        // Comes after the result is written, so the woken sender reads the finished value.
        setSyncSignal(request->done);
    });
    return 0;
}

TEST_F(EventsTest, ASenderWaitsForARequestThatAnotherThreadCompletes) {
    Performer* shell = addParticipant("shell");
    Performer* database = addParticipant("database");
    dataOf(database)->receiver->eventHandler = completeLaterOnAWorker;
    LoadRequest request{"file:/maps/a.jpg", createSyncSignal(0, 0), -1};
    ASSERT_NE(request.done, nullptr);
    Event event{reinterpret_cast<KalmoWord>(shell), eventClassOrvik, eventLoadMap,
                reinterpret_cast<KalmoWord>(&request)};
    // Returns once the handlers have returned, when the worker may still be busy. The request
    // lives on this stack, so the test has to wait before it leaves.
    EXPECT_EQ(distribute(shell, &event), 0);
    EXPECT_EQ(receiveSyncSignal(-1, request.done), 0);
    EXPECT_EQ(request.result, 16);
    ASSERT_NE(worker, nullptr);
    // The wait can end while the worker is still inside setSyncSignal. Joining first makes sure
    // the signal is no longer in use when it is deleted.
    worker->join();
    delete worker;
    worker = nullptr;
    deleteSyncSignal(request.done);
    EXPECT_EQ(journal.receivers(), (std::vector<std::string>{"shell", "database"}));
}

std::atomic<int> handled{0};
int countEvent(Performer*, const Event* event) {
    if (event->eventClass == eventClassOrvik) handled.fetch_add(1);
    return 0;
}

TEST_F(EventsTest, SendersOnSeveralThreadsReachEveryReceiverEachTime) {
    constexpr int senders = 4;
    constexpr int events = 300;
    constexpr int receivers = 3;
    std::vector<Performer*> made;
    for (int i = 0; i < receivers; ++i) {
        made.push_back(addParticipant("receiver"));
        dataOf(made.back())->receiver->eventHandler = countEvent;
    }
    handled = 0;
    std::vector<std::thread> threads;
    for (int s = 0; s < senders; ++s) {
        // Four senders share three performers (0, 1, 2, 0), so two threads also send through the
        // same one.
        Performer* sender = made[s % receivers];
        threads.emplace_back([sender] {
            Event event{0, eventClassOrvik, eventScaleAnnounced, 0};
            for (int i = 0; i < events; ++i) distribute(sender, &event);
        });
    }
    for (std::thread& thread : threads) thread.join();
    // 4 senders with 300 events each and 3 receivers give 3600 calls.
    EXPECT_EQ(handled.load(), senders * events * receivers);
}

TEST_F(EventsTest, ReceiversMayJoinAndLeaveWhileEventsFlow) {
    Performer* sender = addParticipant("sender");
    dataOf(sender)->receiver->eventHandler = countEvent;
    // Starts without a role; the loop below registers it and takes it out again.
    Performer* joiner = addParticipant("joiner", {});
    dataOf(joiner)->receiver->eventHandler = countEvent;
    handled = 0;
    std::atomic<bool> stop{false};
    std::thread flow([&] {
        Event event{0, eventClassOrvik, eventStylus, 0};
        // The body runs at least once even if stop is set before the thread starts, which
        // guarantees the count checked below.
        do {
            distribute(sender, &event);
            distributePerArea(sender, &event, nullptr);
        } while (!stop.load());
    });
    constexpr int rounds = 300;
    for (int i = 0; i < rounds; ++i) {
        ASSERT_EQ(registerPerformer(instance, 1, joiner), 0);
        // The level alternates between 0 and 1, so the joiner keeps moving in the list that the
        // other thread walks.
        ASSERT_EQ(setLevel(joiner, i % 2), 0);
        // The joiner leaves the role but is not deleted. A walk that has already collected it may
        // still call its handler, so it has to exist until the flow thread is joined.
        ASSERT_EQ(unregisterPerformer(instance, 1, joiner), 0);
    }
    stop = true;
    flow.join();
    // Every plain distribution reached the sender at least.
    EXPECT_GT(handled.load(), 0);
    // Each round undoes its registration, which leaves only the sender in role 1.
    EXPECT_EQ(getNumberOfPerformers(instance, 1), 1);
}

} // namespace
} // namespace event_test
