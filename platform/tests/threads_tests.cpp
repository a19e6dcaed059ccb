// Posting, sending and invalidating from other threads.
#include <atomic>
#include <thread>

#include "internal.h"
#include "support.h"

using namespace platformtest;

namespace {

// Checks what other threads may do to a window that belongs to the test's thread: post, send,
// invalidate and set its text. A recording window is made for each test, and the messages of its
// creation are pumped and cleared from the journal, so what is found there later comes from the
// test itself. Worker threads are joined before the results are judged.
class PlatformThreads : public ::testing::Test {
protected:
    void SetUp() override {
        bringUp();
        window = recordingWindow(u"threads", 100, 100);
        ASSERT_NE(window, nullptr);
        messagePump();
        journal().clear();
    }
    void TearDown() override {
        windowDestroy(window);
        messagePump();
    }
    PlatformWindow* window = nullptr;
};

TEST_F(PlatformThreads, PostsFromManyThreadsArriveInEachThreadsOrder) {
    constexpr int threads = 4;
    constexpr int each = 200;
    std::vector<std::thread> posters;
    // The number t is captured by value, since the loop changes it while earlier threads may still
    // be running.
    for (int t = 0; t < threads; ++t)
        posters.emplace_back([this, t] {
            for (int i = 0; i < each; ++i) messagePost(window, messageUser + 1, t, i);
            windowInvalidate(window, nullptr, 0);
        });
    // Nothing pumps until the posters have ended, so the queue has to take all 800 messages
    // without making a poster wait.
    for (auto& p : posters) p.join();
    messagePump();
    std::vector<int> next(threads, 0);
    int total = 0;
    for (const Recorded& r : recordedOf(messageUser + 1)) {
        // The first word is the thread and the second its running number. If thread 2 has
        // delivered 0 to 4, its next must be 5; a lost, repeated or swapped message breaks the
        // match, while the mixing of threads is free.
        ASSERT_EQ(r.second, next[r.first]) << "thread " << r.first;
        ++next[r.first];
        ++total;
    }
    EXPECT_EQ(total, threads * each);
    // Several invalidations may merge into one paint, so just one is required.
    EXPECT_GE(recordedOf(messagePaint).size(), 1u);
}

TEST_F(PlatformThreads, SendFromAnotherThreadWaitsForTheAnswer) {
    static std::thread::id ranOn;
    PlatformWindowClass answering{
        u"PlatformTestAnswer",
        [](PlatformWindow* w, unsigned m, PlatformWord a, PlatformWord b) -> PlatformWord {
            if (m == messageUser) {
                ranOn = std::this_thread::get_id();
                return a * 2;
            }
            return windowDefaultProcedure(w, m, a, b);
        },
        0, 0, 0};
    windowClassRegister(&answering);
    PlatformWindow* w =
        windowCreate(u"PlatformTestAnswer", nullptr, 0, 0, 0, 10, 10, nullptr, 0, 0);
    ASSERT_NE(w, nullptr);
    // Zero stands for "no answer yet", so the reply must not be zero; 21 doubled gives 42.
    std::atomic<PlatformWord> answer{0};
    std::thread sender([&] { answer = messageSend(w, messageUser, 21, 0); });
    // The window's procedure runs on this thread, so this thread has to keep peeking. Joining the
    // sender first would leave both waiting for each other.
    PlatformMessage m;
    while (answer.load() == 0) messagePeek(&m, 0);
    sender.join();
    EXPECT_EQ(answer.load(), 42);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    windowDestroy(w);
}

TEST_F(PlatformThreads, PostingToADestroyedWindowIsRefused) {
    PlatformWindow* gone = windowCreate(recordingClass(), nullptr, 0, 0, 0, 10, 10, nullptr, 0, 0);
    ASSERT_NE(gone, nullptr);
    // No pump follows, so the refusal must hold from the moment of destruction.
    windowDestroy(gone);
    std::thread poster([gone] {
        EXPECT_EQ(messagePost(gone, messageUser, 0, 0), 0);
        EXPECT_EQ(windowInvalidate(gone, nullptr, 0), 0);
    });
    poster.join();
}

} // namespace

TEST_F(PlatformThreads, TextSetFromAnotherThreadAppearsOnceTheLoopRuns) {
    std::thread worker([this] { EXPECT_EQ(windowSetText(window, u"1:25000"), 1); });
    // The join comes before the pump, so setting the text must return without waiting for this
    // thread's loop.
    worker.join();
    messagePump();
    char16_t text[32] = {};
    ASSERT_GT(windowGetText(window, text, 32), 0);
    EXPECT_EQ(std::u16string(text), u"1:25000");
}
