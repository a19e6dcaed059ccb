// Queries, access and compare through the sharing interaction, on the real plug-in.
#include <string>

#include "database/quoted_text.h"
#include "database_fixture.h"
#include "kalmo/geometry.h"

namespace database_tests {
namespace {

using orvik_standin::Kind;

// World units in one degree, kept as an integer so that the sample coordinates below are computed
// without floating point.
constexpr std::int64_t degree = geometryWorldUnitsPerDegree;

// One query text with the status and record count that open must report for it.
struct OpenCase {
    const char* query;
    int status;
    int count; // -1: not looked at
};

// No picture is loaded here, so the map table is empty while the lai table has its one record. The
// codes tell the failures apart: -9 for a table that does not exist, -2 for a filter that does not
// parse, -5 for a text that does not start with the database scheme.
TEST_F(DatabaseTest, QueryFormsGiveTheirResultsOrTheirCodes) {
    startDatabase();
    TestUser& user = addUser();
    const OpenCase cases[] = {
        {"database:/map", 0, 0},
        {"database:/lai", 0, 1},
        {"database:/map?select=name:string", 0, 0},
        {"database:/map?filter=id=0", 0, 0},
        {"database:/tracks", -9, 0},
        {"database:/map?filter=source", -2, -1},
        {"database:/map?filter=source=\"never closed", -2, -1},
        {"file:/My Documents/maps/a.jpg", -5, -1},
        {"nothing at all", -5, -1},
    };
    for (const OpenCase& c : cases) {
        const Opened opened = user.open(c.query);
        EXPECT_EQ(opened.status, c.status) << c.query;
        if (c.count >= 0) {
            EXPECT_EQ(opened.count, c.count) << c.query;
        }
        // A query that matches nothing still opens and has a handle that must be closed. Its item
        // array is null, not an empty array, so a caller has to look at the count before reading
        // items.
        if (c.status == 0) {
            EXPECT_NE(opened.handle, 0) << c.query;
            EXPECT_EQ(opened.arrayWasNull, c.count == 0) << c.query;
            EXPECT_EQ(user.close(opened.handle), 0);
        }
    }
}

// No position has been piped in yet, so the record exists from the start with a world point at 0,
// 0, and callers need not handle a null position.
TEST_F(DatabaseTest, TheLaiTableHoldsOneRecordWhosePayloadIsServed) {
    startDatabase();
    TestUser& user = addUser();
    const Opened lai = user.open("database:/lai?select=name:string");
    ASSERT_EQ(lai.status, 0);
    ASSERT_EQ(lai.items.size(), 1u);
    const Accessed accessed = user.access(lai.items[0]);
    ASSERT_NE(accessed.data, nullptr);
    EXPECT_EQ(accessed.size, static_cast<int>(sizeof(LaiPayload)));
    ASSERT_NE(accessed.release, nullptr);
    const auto* payload = static_cast<const LaiPayload*>(accessed.data);
    ASSERT_NE(payload->position, nullptr);
    EXPECT_EQ(payload->position->header.kind, static_cast<std::uint32_t>(geometryKindPoint));
    EXPECT_EQ(payload->position->header.type->typeNumber, geometryTypeWorld);
    EXPECT_EQ(geometryGetScalar(&payload->position->header, 0), 0);
    EXPECT_EQ(geometryGetScalar(&payload->position->header, 1), 0);
    EXPECT_EQ(payload->reserved0, nullptr);
    // The payload belongs to the caller only until this call, so the reads through it come before
    // it.
    accessed.release(accessed.data);
    EXPECT_EQ(user.close(lai.handle), 0);
}

// The test writes calibration samples through the payload of one query and reads them back as
// texts through others. That works only because access hands out the live record and not a
// snapshot of it.
TEST_F(DatabaseTest, AccessServesWhatTheSelectAsksFor) {
    startDatabase();
    TestUser& user = addUser();
    ASSERT_EQ(loadPicture("maps/harbour.old.bmp", 8, 6), 0);

    // The payload, through a query without select.
    const Opened plain = user.open("database:/map");
    ASSERT_EQ(plain.items.size(), 1u);
    const Accessed whole = user.access(plain.items[0]);
    ASSERT_NE(whole.data, nullptr);
    EXPECT_EQ(whole.size, static_cast<int>(sizeof(MapPayload)));
    // Cast to a non-const type because the samples are changed through this pointer. The payload
    // is not released before the loop, which still compares against map->name.
    auto* map = static_cast<MapPayload*>(whole.data);
    EXPECT_STREQ(map->source, fileUrl("maps/harbour.old.bmp").c_str());
    EXPECT_EQ(map->reserved, 0);
    ASSERT_NE(map->picture, nullptr);
    EXPECT_EQ(geometryGetScalar(&map->picture->size.header, 0), 8);
    // An assertion and not an expectation, because the next lines write to samples 0 and 1 and
    // must not run past a shorter list.
    ASSERT_EQ(listLen(map->calibrationSamples), 2);

    // Two samples of our own: one at 7.5 degrees west, 12.5 degrees north; one at 0, 0.
    setSample(sampleAt(map, 0), -3, 4, 0, 0);
    // Negative x is west and negative y is north. Multiplying by 15 before halving gives 7.5
    // degrees in integers. The expected texts below keep the minus sign as well as the letter, as
    // in -7.5000W, while zero has no letter at all.
    setSample(sampleAt(map, 1), 7, 5, -(degree * 15) / 2, -(degree * 25) / 2);

    // The name flag is tested before the texts, so the name row may leave its texts empty without
    // being taken for a row that expects no data.
    struct SelectCase {
        const char* select;
        std::vector<std::string> texts; // empty: no data at all
        bool name = false;
    };
    // The rows without texts or name open with status 0 and list the record as usual. A wrong
    // type, braces in place of brackets, a joined item or an empty select shows up only at access,
    // as null data with size 0.
    const SelectCase cases[] = {
        {"name:string", {}, true},
        {"[calibration.map.x:string]", {"-3", "7"}},
        {"[calibration.map.y:string]", {"4", "5"}},
        {"[calibration.world.x:string]", {"0.0000", "-7.5000W"}},
        {"[calibration.world.y:string]", {"0.0000", "-12.5000N"}},
        {"[calibration.map.x:int64]", {}},
        {"{calibration.map.x:string}", {}},
        {"first&last:string/\" \"", {}},
        {"name:int32", {}},
        {"", {}},
    };
    for (const SelectCase& c : cases) {
        const Opened opened = user.open(std::string("database:/map?select=") + c.select);
        ASSERT_EQ(opened.status, 0) << c.select;
        ASSERT_EQ(opened.items.size(), 1u) << c.select;
        const Accessed accessed = user.access(opened.items[0]);
        if (c.name) {
            ASSERT_NE(accessed.data, nullptr);
            const auto* name = static_cast<const char16_t*>(accessed.data);
            // Only the last extension is cut: harbour.old.bmp becomes harbour.old.
            EXPECT_EQ(toUtf8(name), "harbour.old");
            // The size is in bytes and includes the terminator: 11 characters plus one, times 2,
            // gives 24.
            EXPECT_EQ(accessed.size,
                      static_cast<int>((std::char_traits<char16_t>::length(name) + 1) * 2));
            EXPECT_EQ(name, map->name) << "the name is handed out, not copied";
            accessed.release(accessed.data);
        } else if (c.texts.empty()) {
            EXPECT_EQ(accessed.data, nullptr) << c.select;
            EXPECT_EQ(accessed.size, 0) << c.select;
        } else {
            ASSERT_NE(accessed.data, nullptr) << c.select;
            // The size covers the pointer array with its closing null, not the characters: two
            // texts make three pointers.
            EXPECT_EQ(accessed.size, static_cast<int>((c.texts.size() + 1) * sizeof(char16_t*)));
            auto** texts = static_cast<char16_t**>(accessed.data);
            for (std::size_t i = 0; i < c.texts.size(); ++i)
                EXPECT_EQ(toUtf8(texts[i]), c.texts[i]) << c.select;
            EXPECT_EQ(texts[c.texts.size()], nullptr);
            ASSERT_NE(accessed.release, nullptr);
            accessed.release(accessed.data); // the sanitizer run sees the texts go
        }
        EXPECT_EQ(user.close(opened.handle), 0);
    }
}

// Calls access through the method table and not through the fixture's helper, so that the test can
// choose what the three output variables hold beforehand.
TEST_F(DatabaseTest, AccessLeavesTheReleaseRoutineAloneWhenItServesNothing) {
    startDatabase();
    TestUser& user = addUser();
    ASSERT_EQ(loadPicture("a.bmp", 4, 4), 0);
    // bool is a type the select parser knows, so the query opens and lists the map, but the name
    // is not served in that type.
    const Opened opened = user.open("database:/map?select=name:bool");
    ASSERT_EQ(opened.items.size(), 1u);
    int somewhere = 0;
    void* data = &somewhere;
    int size = 99;
    // A marker address that is only compared, never called.
    const auto untouched = reinterpret_cast<DatabaseReleaseRoutine>(0x1234);
    DatabaseReleaseRoutine release = untouched;
    auto* table = static_cast<DataTransportBySharingPerformerData*>(user.performer()->data)->user;
    ASSERT_EQ(
        table->access(user.performer(), opened.items[0], 0, reinterpret_cast<KalmoWord>(&data),
                      reinterpret_cast<KalmoWord>(&size), reinterpret_cast<KalmoWord>(&release)),
        0);
    // The call returns 0 although it serves nothing. Data and size are overwritten, but the
    // release variable keeps its old value, so a caller must check data for null before calling
    // release.
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(release, untouched);
    // An item handle that no query gave serves nothing either.
    const Accessed stranger = user.access(987654);
    EXPECT_EQ(stranger.data, nullptr);
    EXPECT_EQ(stranger.size, 0);
}

// Compare returns 1 for the same item, 4 for two items of different queries that stand for the
// same record, and 0 otherwise.
TEST_F(DatabaseTest, CompareTellsSameItemSameRecordAndOtherRecord) {
    startDatabase();
    TestUser& user = addUser();
    ASSERT_EQ(loadPicture("a.bmp", 4, 4), 0);
    ASSERT_EQ(loadPicture("b.bmp", 4, 4), 0);
    const Opened one = user.open("database:/map");
    const Opened two = user.open("database:/map?select=name:string");
    ASSERT_EQ(one.items.size(), 2u);
    ASSERT_EQ(two.items.size(), 2u);
    const KalmoWord a1 = one.items[0];
    const KalmoWord b1 = one.items[1];
    const KalmoWord a2 = two.items[0];
    struct CompareCase {
        KalmoWord first;
        KalmoWord second;
        int expected;
    };
    // The order of the arguments makes no difference. Two zero handles count as the same item,
    // while zero against a real item is 0.
    const CompareCase cases[] = {
        {a1, a1, 1}, {a1, a2, 4}, {a2, a1, 4}, {a1, b1, 0}, {0, 0, 1}, {a1, 0, 0}, {0, a1, 0},
    };
    for (const CompareCase& c : cases) {
        EXPECT_EQ(user.compare(c.first, c.second), c.expected) << c.first << " " << c.second;
    }
    // Items and queries have handles of their own kind, distinct among the live ones.
    EXPECT_NE(a1, b1);
    EXPECT_NE(a1, a2);
    // A closed query's items no longer name a record, but still match themselves only.
    ASSERT_EQ(user.close(one.handle), 0);
    EXPECT_EQ(user.compare(a1, a1), 1);
    // This pair gave 4 before the close. Now a1 leads to no record, so only equality of the
    // handles themselves is left.
    EXPECT_EQ(user.compare(a1, a2), 0);
    const Opened three = user.open("database:/map");
    ASSERT_EQ(three.items.size(), 2u);
    EXPECT_NE(three.items[0], a1) << "a handle is not given out again";
    EXPECT_NE(three.items[1], b1);
}

// An id filter takes an item handle, not a lasting record number. The list query stays open
// throughout, because the items of a closed query no longer lead to a record.
TEST_F(DatabaseTest, AnIdFilterFindsTheRecordBehindAnotherQuerysItem) {
    startDatabase();
    TestUser& user = addUser();
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) {
        ASSERT_EQ(loadPicture(name, 4, 4), 0);
    }
    const Opened list = user.open("database:/map?select=name:string");
    ASSERT_EQ(list.items.size(), 3u);

    // Zero is no item's handle but a wildcard that holds for each of the three maps.
    const Opened all = user.open("database:/map?filter=id=0");
    EXPECT_EQ(all.count, 3);

    const Opened b = user.open("database:/map?filter=id=" + std::to_string(list.items[1]));
    ASSERT_EQ(b.count, 1);
    // The filtered query makes a new item for the record, hence 4 and not 1.
    EXPECT_EQ(user.compare(b.items[0], list.items[1]), 4);
    const auto* payload = static_cast<const MapPayload*>(user.access(b.items[0]).data);
    ASSERT_NE(payload, nullptr);
    EXPECT_EQ(std::string(payload->source), fileUrl("b.bmp"));

    const Opened nobody = user.open("database:/map?filter=id=" + std::to_string(list.handle));
    EXPECT_EQ(nobody.count, 0) << "a query handle is no item handle";
    const Opened unknown = user.open("database:/map?filter=id=999999");
    EXPECT_EQ(unknown.count, 0);
}

// Outside quotes a comma separates query arguments. Here one comma lies inside the quoted source
// and another starts the select, and the served name shows that both were read correctly.
TEST_F(DatabaseTest, ASourceFilterComparesTheWholeQuotedTextCommasIncluded) {
    startDatabase();
    TestUser& user = addUser();
    ASSERT_EQ(loadPicture("north,south.bmp", 4, 4), 0);
    ASSERT_EQ(loadPicture("north.bmp", 4, 4), 0);
    const Opened opened = user.open("database:/map?filter=source=\"" + fileUrl("north,south.bmp") +
                                    "\",select=name:string");
    ASSERT_EQ(opened.status, 0);
    ASSERT_EQ(opened.count, 1);
    EXPECT_EQ(toUtf8(static_cast<const char16_t*>(user.access(opened.items[0]).data)),
              "north,south");
    // The LAI record has no source: no source filter holds for it.
    EXPECT_EQ(user.open("database:/lai?filter=source=\"\"").count, 0);
}

TEST_F(DatabaseTest, AMapWhoseNameHoldsQuotesAndBackslashesIsFoundByItsQuotedSource) {
    startDatabase();
    TestUser& user = addUser();
    // As characters this is: say "hi", \o\.bmp. It holds quotes, a comma and backslashes, one of
    // them right before the extension.
    const std::string odd = "say \"hi\", \\o\\.bmp";
    ASSERT_EQ(loadPicture(odd, 4, 4), 0);
    ASSERT_EQ(loadPicture("say .bmp", 4, 4), 0);
    // Without the quoting, the first inner quote would end the source text early. The select after
    // it works only if the closing quote is found in the right place.
    const Opened opened =
        user.open("database:/map?filter=source=" + database::quotedForQuery(fileUrl(odd)) +
                  ",select=name:string");
    ASSERT_EQ(opened.status, 0);
    ASSERT_EQ(opened.count, 1);
    EXPECT_EQ(toUtf8(static_cast<const char16_t*>(user.access(opened.items[0]).data)),
              "say \"hi\", \\o\\");
}

TEST_F(DatabaseTest, ADatabaseJoinedToAnInteractionItDoesNotKnowIsRefused) {
    startDatabase();
    // The refusal is a null performer, and the persistence performer made at the start is still
    // there afterwards.
    EXPECT_EQ(standIn->join(database, Kind::drawing).performer, nullptr);
    EXPECT_STREQ(persistencePerformer()->name, "databasePersistence");
}

} // namespace
} // namespace database_tests
