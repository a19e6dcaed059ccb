// Geometry lists: levels, orders, area filters, item names and changes when memory runs out.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "failing_heap.h"
#include "geometry_fixtures.h"
#include "kalmo/geometry_list.h"

using namespace geometry_test;

namespace {

// Drives geometry lists through their public calls and compares the order in which an iterator
// visits the items. Items are named by single letters, so a whole visit becomes a short string
// such as "BA". Upward starts at level 0 and goes to the highest level, front to end within a
// level; downward is the exact reverse. Most tests share a fresh three-level list, and the memory
// tests add a heap that refuses allocations after a set count.
constexpr int upward = 0;
constexpr int downward = 1;

// Names are words; letters keep the expected orders readable.
KalmoWord name(char letter) { return static_cast<KalmoWord>(letter); }

// Steps first and reads the name after, since a new iterator stands before the first item. It
// reports not empty even on an empty list; that changes only once a step runs past the end. The
// name is narrowed to a char, so this suits letter names alone.
std::string visit(GeometryList* list, int direction, const GeometryObject* filter = nullptr) {
    GeometryListIterator* it = geometryListCreateIterator(list, filter, direction);
    EXPECT_NE(it, nullptr);
    EXPECT_EQ(geometryListIsEmptyIterator(it), 0);
    std::string order;
    for (;;) {
        const int found = geometryListNextItem(it);
        if (geometryListIsEmptyIterator(it)) {
            EXPECT_EQ(found, 0);
            break;
        }
        EXPECT_NE(found, 0);
        order += static_cast<char>(geometryListGetName(it));
    }
    // Once past the end it stays there.
    EXPECT_EQ(geometryListNextItem(it), 0);
    EXPECT_EQ(geometryListIsEmptyIterator(it), 1);
    geometryListDeleteIterator(it);
    return order;
}

// The list is created with the fixture object, so each test starts from its own empty list; the
// assertion in SetUp skips the test body if creation failed.
class GeometryListOfThree : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(list, nullptr); }
    void TearDown() override { geometryListDelete(list); }
    GeometryList* list = geometryListCreate(3);
};

TEST_F(GeometryListOfThree, EmptyListVisitsNothingBothWays) {
    EXPECT_EQ(visit(list, upward), "");
    EXPECT_EQ(visit(list, downward), "");
}

// With one level, the bottom and the top are the same, so a new area still finds its place.
TEST(GeometryList, CreateNeedsAtLeastOneLevel) {
    EXPECT_EQ(geometryListCreate(0), nullptr);
    EXPECT_EQ(geometryListCreate(-1), nullptr);
    GeometryList* one = geometryListCreate(1);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(geometryListSetArea(one, name('A'), nullptr), 0);
    EXPECT_EQ(visit(one, upward), "A");
    geometryListDelete(one);
}

// Upward shows the later B before A, which tells front insertion from appending.
TEST_F(GeometryListOfThree, NewAreasEnterAtTheFrontOfTheTopLevel) {
    EXPECT_EQ(geometryListSetArea(list, name('A'), nullptr), 0);
    EXPECT_EQ(geometryListSetArea(list, name('B'), nullptr), 0);
    EXPECT_EQ(visit(list, upward), "BA");
    EXPECT_EQ(visit(list, downward), "AB");
    // Setting the area again keeps the place.
    EXPECT_EQ(geometryListSetArea(list, name('A'), nullptr), 0);
    EXPECT_EQ(visit(list, upward), "BA");
}

// The rows build on each other: each starts from the order the previous one left. Moving B to
// level 1, for instance, turns BCDA into CDBA, since C and D stay on level 0 and A on level 2.
// With atFront 0, the item goes to the end of its level.
TEST_F(GeometryListOfThree, LevelsAndOrdersInsideThem) {
    struct Step {
        char name;
        int level;
        int atFront;
        const char* up;
        const char* down;
    };
    const Step steps[] = {
        {'A', 2, 0, "A", "A"},         {'B', 0, 0, "BA", "AB"}, // level 1 stays empty between them
        {'C', 0, 0, "BCA", "ACB"},     {'D', 0, 1, "DBCA", "ACBD"},
        {'D', 0, 0, "BCDA", "ADCB"}, // moving within its own level to the end
        {'B', 1, 1, "CDBA", "ABDC"},   {'A', 0, 1, "ACDB", "BDCA"},
        {'E', 2, 1, "ACDBE", "EBDCA"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(1, s.name) + " to level " + std::to_string(s.level));
        EXPECT_EQ(geometryListSetLevel(list, name(s.name), s.level, s.atFront), 0);
        EXPECT_EQ(visit(list, upward), s.up);
        EXPECT_EQ(visit(list, downward), s.down);
    }
}

// Levels run from 0 to 2 here. The refusal is tried on a listed name and an unknown one; the final
// "AB" shows that A kept level 1 below the new B and that Z never entered.
TEST_F(GeometryListOfThree, LevelOutOfRangeChangesNothing) {
    ASSERT_EQ(geometryListSetLevel(list, name('A'), 1, 0), 0);
    for (int level : {-1, 3, 1000}) {
        EXPECT_EQ(geometryListSetLevel(list, name('A'), level, 0), -5);
        EXPECT_EQ(geometryListSetLevel(list, name('Z'), level, 0), -5);
    }
    ASSERT_EQ(geometryListSetArea(list, name('B'), nullptr), 0);
    EXPECT_EQ(visit(list, upward), "AB");
}

TEST_F(GeometryListOfThree, RemoveAndEnterAgain) {
    ASSERT_EQ(geometryListSetLevel(list, name('A'), 0, 0), 0);
    ASSERT_EQ(geometryListSetLevel(list, name('B'), 0, 0), 0);
    ASSERT_EQ(geometryListSetLevel(list, name('C'), 0, 0), 0);
    geometryListRemove(list, name('B'));
    geometryListRemove(list, name('Q')); // not in the list
    EXPECT_EQ(visit(list, upward), "AC");
    // A was on level 0 before C. Removal forgets that place, so setting its area again makes it a
    // new item on level 2, after C.
    geometryListRemove(list, name('A'));
    EXPECT_EQ(geometryListSetArea(list, name('A'), nullptr), 0);
    EXPECT_EQ(visit(list, upward), "CA"); // back in, at the top level
}

// The filter is inclusive: T shares only the corner (10, 0) with it and is visited, while A starts
// at x = 11 and is not. M has the same numbers as the filter but another scalar type, so it does
// not match. N has no area and passes any filter.
TEST_F(GeometryListOfThree, FilterVisitsOverlappingAreasAndItemsWithoutArea) {
    const GeometryRecord inside = make(geometryKindPoint, geometryTypeScreen, {5, 5});
    const GeometryRecord outside = make(geometryKindPoint, geometryTypeScreen, {50, 5});
    const GeometryRecord overlapping =
        make(geometryKindRectangle, geometryTypeScreen, {8, 8, 30, 30});
    const GeometryRecord touching =
        make(geometryKindRectangle, geometryTypeScreen, {10, -5, 12, 0});
    const GeometryRecord apart = make(geometryKindRectangle, geometryTypeScreen, {11, 0, 30, 30});
    const GeometryRecord otherType = make(geometryKindRectangle, geometryTypeMap, {0, 0, 10, 10});
    const std::pair<char, const GeometryObject*> items[] = {
        {'I', &inside.header},    {'O', &outside.header}, {'V', &overlapping.header},
        {'T', &touching.header},  {'A', &apart.header},   {'N', nullptr},
        {'M', &otherType.header},
    };
    for (const auto& [letter, area] : items) {
        // Setting the level first appends the item to level 1; setting the area afterwards finds
        // it there and leaves its place alone.
        ASSERT_EQ(geometryListSetLevel(list, name(letter), 1, 0), 0);
        ASSERT_EQ(geometryListSetArea(list, name(letter), area), 0);
    }
    const GeometryRecord filter = make(geometryKindRectangle, geometryTypeScreen, {0, 0, 10, 10});
    EXPECT_EQ(visit(list, upward, &filter.header), "IVTN");
    EXPECT_EQ(visit(list, downward, &filter.header), "NTVI");
    EXPECT_EQ(visit(list, upward), "IOVTANM");
}

// The list refers to the caller's area instead of keeping a copy: moving the point from (100, 100)
// to (1, 1) brings it under the filter with no further list call. The area therefore has to
// outlive its use in the list.
TEST_F(GeometryListOfThree, AreasAreFollowedWhereTheCallerChangesThem) {
    GeometryRecord area = make(geometryKindPoint, geometryTypeScreen, {100, 100});
    ASSERT_EQ(geometryListSetArea(list, name('A'), &area.header), 0);
    const GeometryRecord filter = make(geometryKindRectangle, geometryTypeScreen, {0, 0, 10, 10});
    EXPECT_EQ(visit(list, upward, &filter.header), "");
    geometrySetScalar(&area.header, 0, 1);
    geometrySetScalar(&area.header, 1, 1);
    EXPECT_EQ(visit(list, upward, &filter.header), "A");
}

TEST_F(GeometryListOfThree, PointerNamesAreWholeWords) {
    // Names are addresses: two that differ only above bit 31 are different items.
    const KalmoWord low = 0x1234;
    // Cut to 32 bits, both names would be 0x1234 and the second call would find the first item.
    // The walk is done by hand because visit keeps only a char of each name.
    const KalmoWord high = low + (KalmoWord{1} << 40);
    ASSERT_EQ(geometryListSetArea(list, low, nullptr), 0);
    ASSERT_EQ(geometryListSetArea(list, high, nullptr), 0);
    GeometryListIterator* it = geometryListCreateIterator(list, nullptr, upward);
    ASSERT_NE(geometryListNextItem(it), 0);
    EXPECT_EQ(geometryListGetName(it), high);
    ASSERT_NE(geometryListNextItem(it), 0);
    EXPECT_EQ(geometryListGetName(it), low);
    EXPECT_EQ(geometryListNextItem(it), 0);
    geometryListDeleteIterator(it);
}

// Zero stands for no current item, even though the list holds one.
TEST_F(GeometryListOfThree, NameBeforeAnyStepIsZero) {
    ASSERT_EQ(geometryListSetArea(list, name('A'), nullptr), 0);
    GeometryListIterator* it = geometryListCreateIterator(list, nullptr, downward);
    EXPECT_EQ(geometryListGetName(it), 0);
    geometryListDeleteIterator(it);
}

// Fails every allocation after the first `allowed` ones, in this area and in the containers
// the list is built from.
std::optional<failing_heap::FailingHeap> heap;

void failAfter(int allowed) {
    heap.reset();
    heap.emplace(allowed);
}

// Has to run before anything that needs memory again, such as visit, which creates an iterator.
void allocateFreely() { heap.reset(); }

class GeometryListOutOfMemory : public GeometryListOfThree {
protected:
    // A test may stop at a failed assertion with the heap still refusing, and that heap is a
    // global that would carry over into the next test, so it is lifted before the list is deleted.
    void TearDown() override {
        allocateFreely();
        GeometryListOfThree::TearDown();
    }
};

// A change that fails must leave no trace: after each refusal the visit still reads "AB", with
// neither C nor D half entered.
TEST_F(GeometryListOutOfMemory, FailedChangesLeaveTheListUnchanged) {
    ASSERT_EQ(geometryListSetLevel(list, name('A'), 0, 0), 0);
    ASSERT_EQ(geometryListSetLevel(list, name('B'), 0, 0), 0);
    // 0: the item itself is refused; 1: its place in the level list is.
    for (int allowed = 0; allowed < 2; ++allowed) {
        SCOPED_TRACE(allowed);
        failAfter(allowed);
        EXPECT_EQ(geometryListSetArea(list, name('C'), nullptr), -1);
        // The first call used up the allowance, so the count is set again for the second.
        failAfter(allowed);
        EXPECT_EQ(geometryListSetLevel(list, name('D'), 1, 1), -1);
        allocateFreely();
        EXPECT_EQ(visit(list, upward), "AB");
    }
    // Moving needs a new place before the old one is given up.
    failAfter(0);
    EXPECT_EQ(geometryListSetLevel(list, name('A'), 2, 1), -1);
    // Even a move within its own level takes a new place, so it is refused as well, and A stays in
    // front of B.
    EXPECT_EQ(geometryListSetLevel(list, name('A'), 0, 0), -1);
    EXPECT_EQ(geometryListCreateIterator(list, nullptr, upward), nullptr);
    // Existing names need nothing new for their area.
    EXPECT_EQ(geometryListSetArea(list, name('A'), nullptr), 0);
    allocateFreely();
    EXPECT_EQ(visit(list, upward), "AB");
}

// Letting one more allocation through on each round makes each step of creation the failing one in
// turn. The loop ends at the first allowance that suffices, so the final count is the number of
// allocations a three-level list takes.
TEST(GeometryListMemory, CreateReleasesWhatItHadWhenMemoryRunsOut) {
    // Every allocation of a three-level list fails once in turn; whatever was allocated
    // before it goes back (the leak sanitizer checks that in the sanitizer build).
    int allowed = 0;
    for (; allowed < 50; ++allowed) {
        failAfter(allowed);
        GeometryList* list = geometryListCreate(3);
        // Lifted before the result is looked at, because using the finished list allocates too.
        allocateFreely();
        if (list != nullptr) {
            EXPECT_EQ(geometryListSetArea(list, name('A'), nullptr), 0);
            EXPECT_EQ(visit(list, downward), "A");
            geometryListDelete(list);
            break;
        }
    }
    EXPECT_GT(allowed, 4); // record, name index, level array, levels
    // Reaching 50 would mean creation never succeeded within the bound.
    EXPECT_LT(allowed, 50);
}

} // namespace
