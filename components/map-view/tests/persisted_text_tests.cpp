// The view's five persisted lines: written in order, read back, keys taken only in order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "persisted_text.h"

namespace {

using namespace tavlo;

// The exact comparison covers two rules at once: the order of the lines, and that nothing follows
// the fifth line when bestMap and order are left as they start. The two origin fields share one
// line, so -1234 and 5678 become 1/0(-1234,5678).
TEST(MapViewPersistedText, writesTheFiveLinesInOrder) {
    PersistedValues v;
    v.decoration = 7;
    v.scale = 200000;
    v.scaleMin = 1000;
    v.scaleMax = 800000000;
    v.originX = -1234;
    v.originY = 5678;
    char* text = buildPersistedText(v);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text,
                 "tavloDecoration=7\n"
                 "tavloScale=200000\n"
                 "tavloScaleMin=1000\n"
                 "tavloScaleMax=800000000\n"
                 "tavloViewPosition=1/0(-1234,5678)\n");
    // The builder hands its text over to the caller, who releases it with std::free, not delete.
    std::free(text);
}

TEST(MapViewPersistedText, readsBackWhatItWrote) {
    PersistedValues v;
    v.decoration = 3;
    v.scale = 5000;
    v.originX = 99;
    v.originY = -1;
    char* text = buildPersistedText(v);
    ASSERT_NE(text, nullptr);
    const std::vector<PersistedItem> items = readPersistedText(text);
    // The text is freed before the items are looked at, so an item has to hold its own copy of the
    // value and not point into the text.
    std::free(text);
    ASSERT_EQ(items.size(), 5u);
    // Keys are numbered by the place of their line, from 0 for tavloDecoration to 4 for
    // tavloViewPosition. The read order rule compares these numbers.
    for (int k = 0; k < 5; ++k) EXPECT_EQ(items[k].key, k);
    EXPECT_EQ(items[0].value, "3");
    EXPECT_EQ(items[1].value, "5000");
    EXPECT_EQ(items[4].value, "1/0(99,-1)");
}

struct ReadCase {
    const char* name;
    const char* text;
    std::vector<int> keys;
};

class MapViewPersistedOrder : public ::testing::TestWithParam<ReadCase> {};

// A key is taken while its number is higher than the one before. Keys 1 and 4 give {1, 4}, since
// gaps are allowed; 3 followed by 0 gives {3}, and the position line after that is not reached
// although 4 is higher than 3.
TEST_P(MapViewPersistedOrder, takesOnlyKeysLaterThanThePreviousOne) {
    std::vector<int> keys;
    for (const PersistedItem& item : readPersistedText(GetParam().text)) keys.push_back(item.key);
    EXPECT_EQ(keys, GetParam().keys) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, MapViewPersistedOrder,
    ::testing::Values(
        ReadCase{"skips missing keys", "tavloScale=1\ntavloViewPosition=1/0(0,0)\n", {1, 4}},
        ReadCase{"an earlier key after a later one ends it",
                 "tavloScaleMax=9\ntavloDecoration=1\ntavloViewPosition=1/0(0,0)\n",
                 {3}},
        ReadCase{"an unknown key ends it", "tavloDecoration=1\nsomething=2\ntavloScale=3\n", {0}},
        ReadCase{"a line without = ends it", "tavloDecoration=1\ngarbage\ntavloScale=3\n", {0}},
        ReadCase{"the last line needs no line feed", "tavloDecoration=1\ntavloScale=3", {0, 1}},
        ReadCase{"empty text", "", {}},
        ReadCase{"a key repeated is taken once", "tavloScale=1\ntavloScale=2\n", {1}}));

} // namespace

namespace {

using namespace tavlo;

// The switch and the ordered maps follow the five lines only when there is something to keep,
// and read back in their order, a source with "=" or "," included.
TEST(MapViewPersistedText, bestMapAndMapOrderFollowTheFiveLines) {
    PersistedValues v;
    v.bestMap = true;
    // The flag picks the word before the comma. The third source holds a line feed, which would
    // split its line in two and leave "source.jpg" as a line without "=", where reading ends.
    v.order = {{true, "file:/maps/harbour,a=1.jpg"},
               {false, "file:/maps/world.jpg"},
               {true, "file:/bad\nsource.jpg"}};
    char* text = buildPersistedText(v);
    ASSERT_NE(text, nullptr);
    const std::string written = text;
    EXPECT_NE(written.find("tavloViewPosition=1/0(0,0)\n"
                           "tavloBestMap=1\n"
                           "tavloMapOrder=foreground,file:/maps/harbour,a=1.jpg\n"
                           "tavloMapOrder=background,file:/maps/world.jpg\n"),
              std::string::npos)
        << written;
    EXPECT_EQ(written.find("bad"), std::string::npos) << "a source with a line break is left out";
    const std::vector<PersistedItem> items = readPersistedText(text);
    std::free(text);
    // Five fixed lines, one switch and two of the three ordered maps make eight.
    ASSERT_EQ(items.size(), 8u);
    EXPECT_EQ(items[5].key, persistedBestMap);
    // This key stands twice in a row and both items are kept, so it is the exception to the rule
    // that a repeated key is taken once.
    EXPECT_EQ(items[6].key, persistedMapOrder);
    EXPECT_EQ(items[7].key, persistedMapOrder);
    bool foreground = false;
    std::string source;
    // The value is split at its first comma only; the second one, after "harbour", stays in the
    // source.
    ASSERT_TRUE(parseMapOrder(items[6].value, &foreground, &source));
    EXPECT_TRUE(foreground);
    EXPECT_EQ(source, "file:/maps/harbour,a=1.jpg");
    ASSERT_TRUE(parseMapOrder(items[7].value, &foreground, &source));
    // The flag was true from the previous call, so false here shows that the parser wrote it.
    EXPECT_FALSE(foreground);

    // Without either, the text is the five lines as before.
    char* plain = buildPersistedText(PersistedValues{});
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(std::string(plain).find("tavloBestMap"), std::string::npos);
    EXPECT_EQ(std::string(plain).find("tavloMapOrder"), std::string::npos);
    std::free(plain);
}

// The word has to match in case and in full, a comma has to follow it, and the source after the
// comma must not be empty.
TEST(MapViewPersistedText, mapOrderValuesOtherThanTheTwoWordsAreRefused) {
    for (const char* value : {"", "foreground", "foreground,", "Foreground,file:/a.jpg",
                              "front,file:/a.jpg", "background;file:/a.jpg"}) {
        bool foreground = false;
        std::string source;
        EXPECT_FALSE(parseMapOrder(value, &foreground, &source)) << value;
    }
}

} // namespace
