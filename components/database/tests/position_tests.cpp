// The LAI position moved by receiver records piped from the position source.
#include "database_fixture.h"

namespace database_tests {
namespace {

// Bits of a record's flags that tell which of its values are valid. They are combined with OR, so
// a full position record has 1 | 2 | 4 = 7.
constexpr std::uint32_t time = 1;
constexpr std::uint32_t latitude = 2;
constexpr std::uint32_t longitude = 4;

// Keeps the order of arrival, so the comparisons below check the sequence as well as the number of
// notifications.
std::vector<KalmoWord> kinds(const TestUser& user) {
    std::vector<KalmoWord> out;
    for (const Notification& n : user.notifications()) out.push_back(n.kind);
    return out;
}

TEST_F(DatabaseTest, APositionThatMovesTellsTheLaiQueriesAndTheSameOneAgainNothing) {
    startDatabase();
    TestUser& view = addUser("View");
    TestUser& dialog = addUser("Dialog");
    const Opened lai = view.open("database:/lai");
    const Opened second = dialog.open("database:/lai?filter=id=0");
    const Opened maps = view.open("database:/map?filter=id=0");
    ASSERT_EQ(lai.count, 1);
    const auto* payload = static_cast<const LaiPayload*>(view.access(lai.items[0]).data);
    ASSERT_NE(payload, nullptr);

    // The longitude comes before the latitude in the arguments, as x before y in the point: 111
    // becomes scalar 0 and -222 scalar 1.
    const ReceiverRecord moved = positionRecord(time | latitude | longitude, 111, -222);
    EXPECT_EQ(source->pipe(&moved, sizeof moved), 0);
    // Kind 3 comes once for each coordinate that changed, and a single 4 closes the group. Both
    // coordinates move here, hence 3, 3, 4.
    EXPECT_EQ(kinds(view), (std::vector<KalmoWord>{3, 3, 4}));
    EXPECT_EQ(kinds(dialog), (std::vector<KalmoWord>{3, 3, 4}));
    for (const Notification& n : view.notifications()) {
        EXPECT_EQ(n.query, lai.handle) << "the map query hears nothing";
        EXPECT_EQ(n.item, lai.items[0]);
        EXPECT_EQ(n.detail, "");
    }
    EXPECT_EQ(dialog.notifications()[0].query, second.handle);
    // The payload was fetched before the record arrived and is not accessed again, so the position
    // is changed in place and a reader's pointer shows the new values.
    EXPECT_EQ(geometryGetScalar(&payload->position->header, 0), 111);
    EXPECT_EQ(geometryGetScalar(&payload->position->header, 1), -222);

    view.clear();
    dialog.clear();
    EXPECT_EQ(source->pipe(&moved, sizeof moved), 0);
    EXPECT_TRUE(view.notifications().empty());
    EXPECT_TRUE(dialog.notifications().empty());
    (void)maps;
}

// One record sent to the sink, with the notifications it causes and the position it leaves. The
// cases share one Database, so their order matters.
struct RecordCase {
    const char* what;
    std::int32_t kind;
    std::uint32_t flags;
    std::vector<KalmoWord> told;
    std::int64_t x; // the position afterwards
    std::int64_t y;
};

TEST_F(DatabaseTest, OnlyPositionRecordsWithAFixTimeMoveTheirCoordinates) {
    startDatabase();
    TestUser& view = addUser();
    const Opened lai = view.open("database:/lai");
    const auto* payload = static_cast<const LaiPayload*>(view.access(lai.items[0]).data);
    ASSERT_NE(payload, nullptr);
    // Each record carries longitude 50 and latitude 60 (or 70 and 80 for the last ones).
    const RecordCase cases[] = {
        {"a satellite record", 0, 0x60 | time | latitude | longitude, {}, 0, 0},
        {"no flags", 1, 0, {}, 0, 0},
        {"no fix time", 1, latitude | longitude, {}, 0, 0},
        {"a time without coordinates", 1, time, {}, 0, 0},
        {"longitude only", 1, time | longitude, {3, 4}, 50, 0},
        {"latitude too", 1, time | latitude | longitude, {3, 4}, 50, 60},
        {"both move", 1, time | latitude | longitude | 8, {3, 3, 4}, 70, 80},
    };
    int index = 0;
    for (const RecordCase& c : cases) {
        // The first six cases carry 50 and 60, the seventh 70 and 80. A case inserted before the
        // last one shifts this boundary.
        ReceiverRecord record = positionRecord(c.flags, index < 6 ? 50 : 70, index < 6 ? 60 : 80);
        record.kind = c.kind;
        view.clear();
        EXPECT_EQ(source->pipe(&record, sizeof record), 0) << c.what;
        EXPECT_EQ(kinds(view), c.told) << c.what;
        EXPECT_EQ(geometryGetScalar(&payload->position->header, 0), c.x) << c.what;
        EXPECT_EQ(geometryGetScalar(&payload->position->header, 1), c.y) << c.what;
        ++index;
    }
    // A block shorter than a receiver record is not read.
    view.clear();
    const ReceiverRecord far = positionRecord(time | latitude | longitude, 1, 1);
    // The record itself would move the position to 1,1, but the size passed is 40 bytes. The
    // answer is still 0, so the silence of the view is what shows that it was ignored.
    EXPECT_EQ(source->pipe(&far, 40), 0);
    EXPECT_TRUE(view.notifications().empty());
}

TEST_F(DatabaseTest, WithoutItsLaiRecordThePositionSinkAnswersMinusSix) {
    startDatabase();
    TestUser& view = addUser();
    const Opened lai = view.open("database:/lai");
    // The view hears of its own removal as kind 2, and a query opened afterwards finds an empty
    // table.
    ASSERT_EQ(view.remove(lai.items[0]), 0);
    ASSERT_EQ(kinds(view), (std::vector<KalmoWord>{2}));
    EXPECT_EQ(view.open("database:/lai").count, 0);
    const ReceiverRecord record = positionRecord(time | latitude | longitude, 5, 6);
    // The sink is taken from the performer and its handler called directly, so the -6 checked is
    // the handler's own answer and does not pass through the source.
    auto* sink = static_cast<DataTransportByPassingPerformerData*>(
                     componentRecordOf(database)->passingPerformer->data)
                     ->sink;
    EXPECT_EQ(
        sink->pipeHandler(componentRecordOf(database)->passingPerformer, 0, &record, sizeof record),
        -6);
}

TEST_F(DatabaseTest, StopClosesThePositionChannelAndAFailedCloseKeepsEverything) {
    startDatabase();
    TestUser& view = addUser();
    ASSERT_EQ(loadPicture("a.bmp", 3, 3), 0);
    // The close must be set to fail before the unload. Its -3 comes back as the answer of the
    // unload, and the map loaded above serves to show that the tables are still there.
    source->closeAnswer = -3;
    EXPECT_EQ(standIn->unload(database), -3);
    EXPECT_EQ(source->closes(), 1);
    EXPECT_EQ(view.open("database:/map").count, 1) << "a failed stop releases nothing";
    // The answer has to be reset before the test ends, or the fixture's unload would fail in the
    // same way.
    source->closeAnswer = 0;
    // Unloading again from the fixture now succeeds and releases it all.
}

} // namespace
} // namespace database_tests
