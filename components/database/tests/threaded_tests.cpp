// Positions from the positioning thread while the user-interface thread opens, reads and
// closes queries, and loads and deletes maps. Run under ThreadSanitizer in CI.
#include <atomic>
#include <thread>

#include "database_fixture.h"

namespace database_tests {
namespace {

TEST_F(DatabaseTest, PositionsAndQueriesFromTwoThreads) {
    startDatabase();
    TestUser& view = addUser("View");
    TestUser& list = addUser("List");
    picture("a.bmp", 4, 4);
    const Opened lai = view.open("database:/lai");
    ASSERT_EQ(lai.count, 1);

    constexpr int positions = 2000;
    std::atomic<bool> done{false};
    std::thread forwarder([&] {
        for (int i = 1; i <= positions; ++i) {
            const ReceiverRecord record = positionRecord(7, i, -i);
            source->pipe(&record, sizeof record);
        }
        done = true;
    });

    int rounds = 0;
    while (!done.load() || rounds < 20) {
        const Opened laiAgain = list.open("database:/lai");
        EXPECT_EQ(laiAgain.count, 1);
        if (laiAgain.count == 1) {
            const Accessed accessed = list.access(laiAgain.items[0]);
            EXPECT_NE(accessed.data, nullptr);
            EXPECT_EQ(accessed.size, static_cast<int>(sizeof(LaiPayload)));
        }
        EXPECT_EQ(list.close(laiAgain.handle), 0);
        EXPECT_EQ(loadMap(fileUrl("a.bmp")), 0);
        const Opened maps = list.open("database:/map?select=name:string");
        ASSERT_EQ(maps.count, 1);
        EXPECT_EQ(list.remove(maps.items[0]), 0);
        EXPECT_EQ(list.close(maps.handle), 0);
        ++rounds;
    }
    forwarder.join();

    // Every position moved both coordinates: two "about to change" and one "changed" each, in
    // that order, to the query that stayed open; the last one stands.
    const std::vector<Notification> told = view.notifications();
    ASSERT_EQ(told.size(), static_cast<std::size_t>(3 * positions));
    for (std::size_t i = 0; i < told.size(); ++i) {
        ASSERT_EQ(told[i].kind, i % 3 == 2 ? 4 : 3) << i;
        ASSERT_EQ(told[i].query, lai.handle);
    }
    const auto* payload = static_cast<const LaiPayload*>(view.access(lai.items[0]).data);
    ASSERT_NE(payload, nullptr);
    EXPECT_EQ(geometryGetScalar(&payload->position->header, 0), positions);
    EXPECT_EQ(geometryGetScalar(&payload->position->header, 1), -positions);
}

} // namespace
} // namespace database_tests
