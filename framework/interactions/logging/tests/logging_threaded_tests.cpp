// Writers on several threads share one trace; no item may tear another.
#include <thread>
#include <vector>

#include "logging_fixture.h"

namespace logging_test {
namespace {

// Lets four threads write 100 items each to one trace through their own writer performers, then
// reads the file back line by line. Each thread has its own name, message letter and run of
// priorities, so a torn, lost or reordered item shows up. The order between threads is left open;
// only the order within each writer is checked.
TEST_F(LoggingTest, ItemsFromManyThreadsNeverInterleave) {
    constexpr int threads = 4;
    constexpr int items = 100;
    ASSERT_EQ(setLevel(10), 0);
    ASSERT_EQ(setDestination(fileUrl("shared.xml")), 0);
    // Sized once up front: the performers keep pointers to these tables, and a vector that grew
    // would move them.
    std::vector<LoggingWriterTable> tables(threads);
    std::vector<Performer*> writers;
    for (int t = 0; t < threads; ++t) {
        writers.push_back(generateLoggingPerformer(instance, "ComponentLoggingPerformer", 0,
                                                   nullptr, nullptr, &tables[t]));
        ASSERT_NE(writers.back(), nullptr);
        ASSERT_EQ(registerPerformer(instance, 2, writers.back()), 0);
    }
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t) {
        // The index is captured by value because the loop goes on changing it while the threads
        // run.
        running.emplace_back([&, t] {
            const std::string from = "writer" + std::to_string(t);
            const std::string message(200, static_cast<char>('a' + t));
            for (int i = 0; i < items; ++i)
                tables[t].log(writers[t], from.c_str(), i % 11, message.c_str());
        });
    }
    // All writers must be done before the destination is cleared, as later items would be dropped
    // and the total would fall short.
    for (std::thread& thread : running) thread.join();
    ASSERT_EQ(setDestination(nullptr), 0);

    // Walk the file item by item: each one whole, from one writer, in that writer's order.
    std::istringstream lines(readFile(path("shared.xml")));
    std::string line;
    for (const char* expected :
         {"<?xml version=\"1.0\"?>", "<!DOCTYPE trace SYSTEM \"trace.dtd\">", "<trace>"}) {
        ASSERT_TRUE(std::getline(lines, line));
        ASSERT_EQ(line, expected);
    }
    std::vector<int> next(threads, 0);
    int total = 0;
    while (std::getline(lines, line) && line == "<item>") {
        std::string from, at, priority, message, end;
        ASSERT_TRUE(std::getline(lines, from) && std::getline(lines, at) &&
                    std::getline(lines, priority) && std::getline(lines, message) &&
                    std::getline(lines, end));
        ASSERT_EQ(from.substr(0, 12), "<from>writer");
        // "<from>writer" has 12 characters, so the digit of the thread stands at index 12; this
        // works for up to ten threads.
        const int t = from[12] - '0';
        ASSERT_TRUE(t >= 0 && t < threads) << from;
        EXPECT_EQ(from, "<from>writer" + std::to_string(t) + "</from>");
        EXPECT_EQ(at.substr(0, 4), "<at>");
        // A thread's priorities run 0 to 10 and start over, so its twelfth item has 0 again. All
        // of them pass level 10.
        EXPECT_EQ(priority, "<priority>" + std::to_string(next[t] % 11) + "</priority>");
        EXPECT_EQ(message,
                  "<message>" + std::string(200, static_cast<char>('a' + t)) + "</message>");
        EXPECT_EQ(end, "</item>");
        ++next[t];
        ++total;
    }
    // The loop stops at the first line that does not begin an item, and that must be the end line
    // with nothing after it.
    EXPECT_EQ(line, "</trace>");
    EXPECT_FALSE(std::getline(lines, line));
    EXPECT_EQ(total, threads * items);
    for (Performer* writer : writers) EXPECT_EQ(deleteLoggingPerformer(instance, writer), 0);
}

} // namespace
} // namespace logging_test
