// Key messages as the events the components act on.
#include <gtest/gtest.h>

#include "placement_text.h"
#include "shell.h"

namespace {

using orvik::translateKey;

// Table tests for three functions that work without a running shell: translateKey, the placement
// text's reader and writer, and the width of the Maps list. Each table row carries a label that
// names the test and is printed when it fails, followed by the input and the expected result. The
// key rows build their flag words from this constant, which joins the two bits that together mark
// a release; a row that sets one of them alone checks that this is not enough.
constexpr PlatformWord releaseBits =
    static_cast<PlatformWord>(keyFlagPreviousDown | keyFlagReleased);

// When sends is false the row's code and payload are fillers and are not compared. For the arrow
// keys a payload of 0 stands for a press or repeat and 1 for a release.
struct KeyCase {
    const char* label;
    unsigned message;
    PlatformWord key;
    PlatformWord flags;
    bool sends;
    KalmoWord code;
    KalmoWord payload;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of KeyCase; without
// it a failure would print the struct's raw bytes.
void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.label; }

class KeyTranslation : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyTranslation, SendsTheDocumentedEvent) {
    const KeyCase& c = GetParam();
    KalmoWord code = -1;
    // No row expects a payload of -1, so a translation that reports an event without writing its
    // payload fails the comparison below.
    KalmoWord payload = -1;
    ASSERT_EQ(translateKey(c.message, c.key, c.flags, &code, &payload), c.sends);
    // Without an event the outputs mean nothing, so the test ends before comparing them.
    if (!c.sends) return;
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(payload, c.payload);
}

// The rows cover three groups. Arrows send on press, repeat and release. The add, subtract and
// application button keys send on release alone, always with payload 0. Plus, minus, page and home
// keys send on the press, and the release rows for plus and page down expect nothing. The
// directions differ too: keyAdd steps the scale up, while keyPlusEquals steps it down by its own
// event.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyTranslation,
    ::testing::Values(
        KeyCase{"upDown", messageKeyDown, keyUp, 1, true, eventScrollUp, 0},
        KeyCase{"upRepeated", messageKeyDown, keyUp, keyFlagPreviousDown | 1, true, eventScrollUp,
                0},
        KeyCase{"upReleased", messageKeyUp, keyUp, releaseBits | 1, true, eventScrollUp, 1},
        KeyCase{"downDown", messageKeyDown, keyDown, 1, true, eventScrollDown, 0},
        KeyCase{"leftReleased", messageKeyUp, keyLeft, releaseBits | 1, true, eventScrollLeft, 1},
        KeyCase{"rightDown", messageKeyDown, keyRight, 1, true, eventScrollRight, 0},
        // A key-up without both bits is no release.
        KeyCase{"rightUpWithoutPreviousBit", messageKeyUp, keyRight, keyFlagReleased, true,
                eventScrollRight, 0},
        // The characters %, &, ' and ( share the arrows' codes but are no arrow keys.
        KeyCase{"percentCharacter", messageChar, '%', 1, false, 0, 0},
        KeyCase{"apostropheCharacter", messageChar, '\'', 1, false, 0, 0},
        KeyCase{"parenthesisCharacter", messageChar, '(', 1, false, 0, 0},
        KeyCase{"addDown", messageKeyDown, keyAdd, 1, false, 0, 0},
        KeyCase{"addReleased", messageKeyUp, keyAdd, releaseBits | 1, true, eventScaleStepUp, 0},
        KeyCase{"button1Released", messageKeyUp, keyAppButton1, releaseBits | 1, true,
                eventScaleStepUp, 0},
        KeyCase{"subtractReleased", messageKeyUp, keySubtract, releaseBits | 1, true,
                eventScaleStepDown, 0},
        KeyCase{"button2Down", messageKeyDown, keyAppButton2, 1, false, 0, 0},
        KeyCase{"button2Released", messageKeyUp, keyAppButton2, releaseBits | 1, true,
                eventScaleStepDown, 0},
        KeyCase{"kCharacterIsNoAddKey", messageChar, 'k', 1, false, 0, 0},
        KeyCase{"enter", messageKeyUp, keyReturn, releaseBits | 1, false, 0, 0},
        KeyCase{"highBitsOfTheKeyWordIgnored", messageKeyDown, 0x10000 | keyUp, 1, true,
                eventScrollUp, 0},
        KeyCase{"otherMessage", messageMouseMove, keyUp, 0, false, 0, 0},
        // The desktop's keys act on the press and its repeats; in is the smaller scale.
        KeyCase{"plusDown", messageKeyDown, keyPlusEquals, 1, true, eventScaleStepDown100, 0},
        KeyCase{"plusRepeated", messageKeyDown, keyPlusEquals, keyFlagPreviousDown | 1, true,
                eventScaleStepDown100, 0},
        KeyCase{"plusReleased", messageKeyUp, keyPlusEquals, releaseBits | 1, false, 0, 0},
        KeyCase{"minusDown", messageKeyDown, keyMinus, 1, true, eventScaleStepUp100, 0},
        KeyCase{"pageUpDown", messageKeyDown, keyPageUp, 1, true, eventScaleStepDown, 0},
        KeyCase{"pageDownDown", messageKeyDown, keyPageDown, 1, true, eventScaleStepUp, 0},
        KeyCase{"pageDownReleased", messageKeyUp, keyPageDown, releaseBits | 1, false, 0, 0},
        KeyCase{"homeDown", messageKeyDown, keyHome, 1, true, eventShowAllMaps, 0},
        KeyCase{"equalsCharacter", messageChar, '=', 1, false, 0, 0}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.label); });

} // namespace

namespace {

// The item is the index into both arrays of the reader's result; value counts for rows whose item
// is expected to be seen.
struct PlacementCase {
    const char* label;
    const char* text;
    int item;
    bool seen;
    int value;
};

void PrintTo(const PlacementCase& c, std::ostream* out) { *out << c.label; }

class PlacementText : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PlacementText, ReadsWholeNumbersWithinTheirRange) {
    const PlacementCase& c = GetParam();
    const orvik::PlacementValues read = orvik::readPlacementText(c.text);
    EXPECT_EQ(read.seen[c.item], c.seen);
    // A refused item is known by its seen flag alone, so its value is left unchecked.
    if (c.seen) {
        EXPECT_EQ(read.value[c.item], c.value);
    }
}

// The limits are inclusive where a row tests them: a list width of 80 is read, while a window
// width of 199 is refused. 99999999999 does not fit a 32-bit int and is dropped instead of
// wrapping. The list row also shows that a last line needs no line break, and the last row that an
// unknown line does not stop the reading.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlacementText,
    ::testing::Values(
        PlacementCase{"width", "windowWidth=900\n", orvik::placementWidth, true, 900},
        PlacementCase{"carriageReturn", "windowTop=-40\r\n", orvik::placementTop, true, -40},
        PlacementCase{"tooNarrow", "windowWidth=199\n", orvik::placementWidth, false, 0},
        PlacementCase{"trailingText", "windowHeight=600px\n", orvik::placementHeight, false, 0},
        PlacementCase{"overflow", "windowLeft=99999999999\n", orvik::placementLeft, false, 0},
        PlacementCase{"maximisedTwo", "windowMaximised=2\n", orvik::placementMaximised, false, 0},
        PlacementCase{"listNarrowest", "mapsListWidth=80", orvik::placementListWidth, true, 80},
        PlacementCase{"unknownLineSkipped", "other=1\nwindowLeft=5\n", orvik::placementLeft, true,
                      5}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) {
        // GoogleTest accepts letters, digits and underscores in these names and wants them unique,
        // so labels are written without spaces.
        return std::string(info.param.label);
    });

TEST(PlacementText, WrittenValuesReadBack) {
    orvik::PlacementValues values;
    // One number for each item in the order of the item indices. Each must lie within its item's
    // range, or the reader drops it and seen stays false; a new item needs a number here, since
    // the loops run to placementItemCount.
    const int given[] = {-3, 25, 1024, 700, 1, 240};
    for (int i = 0; i < orvik::placementItemCount; ++i) values.value[i] = given[i];
    // The temporary string lives until the end of this statement, long enough for the reader to
    // parse it.
    const orvik::PlacementValues back =
        orvik::readPlacementText(orvik::placementText(values).c_str());
    for (int i = 0; i < orvik::placementItemCount; ++i) {
        EXPECT_TRUE(back.seen[i]) << i;
        EXPECT_EQ(back.value[i], given[i]) << i;
    }
}

} // namespace

namespace {

// The chosen width is the user's, client is the width of the window's area, and shown is the
// result expected from the two.
struct ShownListCase {
    const char* label;
    int chosen, client, shown;
};

void PrintTo(const ShownListCase& c, std::ostream* out) { *out << c.label; }

class ShownMapsList : public ::testing::TestWithParam<ShownListCase> {};

// The list's place and the band that drags its edge both come from this width.
TEST_P(ShownMapsList, IsTheChosenWidthWithinHalfTheAreaAndTheNarrowest) {
    const ShownListCase& c = GetParam();
    EXPECT_EQ(orvik::shownMapsListWidth(c.chosen, c.client), c.shown);
}

// With 900 chosen in 1024 the half, 512, wins. In an area of 100 the half would be 50, yet the
// narrowest width is expected, so the lower limit has to be applied after the upper one.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShownMapsList,
    ::testing::Values(ShownListCase{"asChosen", 240, 1024, 240},
                      ShownListCase{"wideListOnASmallerWindow", 900, 1024, 512},
                      ShownListCase{"exactlyHalf", 512, 1024, 512},
                      ShownListCase{"narrowestHolds", 40, 1024, orvik::smallestMapsList},
                      ShownListCase{"tinyWindowKeepsTheNarrowest", 200, 100,
                                    orvik::smallestMapsList}),
    [](const ::testing::TestParamInfo<ShownListCase>& info) {
        return std::string(info.param.label);
    });

} // namespace
