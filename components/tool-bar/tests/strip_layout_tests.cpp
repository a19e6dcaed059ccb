// The strip's layout: every part placed, missing parts, a wide title and an odd height.
#include <gtest/gtest.h>

#include "strip_layout.h"

namespace {

using orvik_bars::layOutStrip;
using orvik_bars::StripContents;
using orvik_bars::StripLayout;

// Checks where the strip's parts land for given contents, as plain arithmetic without a window.
// Each test fills a StripContents, calls layOutStrip and compares whole rectangles, so a part that
// moves also shows in those placed after it.
bool same(const PlatformRect& a, const PlatformRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A macro, so that a failure names the expression and the line of the test. It evaluates actual
// several times, so pass it something without side effects.
#define EXPECT_RECT(actual, l, t, r, b)                                                       \
    EXPECT_TRUE(same(actual, PlatformRect{l, t, r, b}))                                       \
        << #actual << " is " << (actual).left << "," << (actual).top << "," << (actual).right \
        << "," << (actual).bottom

TEST(StripLayout, PlacesEveryPartFromTheClientRectangle) {
    StripContents contents;
    contents.client = PlatformRect{0, 0, 240, 26}; // H 26: half 13, eighth 3, buttons at 4
    contents.menu = true;
    contents.titleWidth = 30;
    contents.scale = true;
    contents.status = true;
    const StripLayout layout = layOutStrip(contents);
    EXPECT_RECT(layout.title, 0, 3, 40, 16);
    EXPECT_RECT(layout.stepUpCoarse, 40, 4, 64, 22);
    EXPECT_RECT(layout.stepUpFine, 66, 4, 84, 22);
    // The fine button ends at 84; a gap of 2 and a width of 56 give 86 to 142.
    EXPECT_RECT(layout.scaleText, 86, 3, 142, 16);
    EXPECT_RECT(layout.stepDownFine, 144, 4, 162, 22);
    EXPECT_RECT(layout.stepDownCoarse, 164, 4, 188, 22);
    EXPECT_RECT(layout.status, 190, 3, 200, 16); // 40 pixels stay free at the right
}

TEST(StripLayout, PartsThatAreMissingLeaveTheirPlaceToTheNext) {
    StripContents contents;
    contents.client = PlatformRect{0, 0, 320, 26};
    contents.scale = true;
    contents.status = true;
    StripLayout layout = layOutStrip(contents);
    // A missing part has zero for its top as well, not the strip's usual 3.
    EXPECT_RECT(layout.title, 0, 0, 0, 0);
    EXPECT_RECT(layout.stepUpCoarse, 0, 4, 24, 22);
    // The scale group takes 0 to 148, then a gap of 2; the right end is 320 - 40.
    EXPECT_RECT(layout.status, 150, 3, 280, 16);

    contents.scale = false;
    contents.menu = true;
    contents.titleWidth = 50;
    layout = layOutStrip(contents);
    EXPECT_RECT(layout.stepUpCoarse, 0, 0, 0, 0);
    // The title ends at 50 + 10 and the status follows without a gap.
    EXPECT_RECT(layout.status, 60, 3, 280, 16);
}

TEST(StripLayout, ATitleWiderThanTheStripLeavesTheStatusEmptyNotNegative) {
    StripContents contents;
    contents.client = PlatformRect{0, 0, 240, 26};
    contents.menu = true;
    contents.titleWidth = 5000;
    contents.status = true;
    const StripLayout layout = layOutStrip(contents);
    EXPECT_RECT(layout.title, 0, 3, 5010, 16);
    // The right end would be 240 - 40 = 200, left of the start at 5010, so it is raised to 5010
    // and the width is 0.
    EXPECT_RECT(layout.status, 5010, 3, 5010, 16);
}

TEST(StripLayout, AnOddHeightRoundsDown) {
    StripContents contents;
    contents.client = PlatformRect{0, 10, 100, 41}; // H 31: half 15, eighth 3, yb 10 + 6
    contents.scale = true;
    const StripLayout layout = layOutStrip(contents);
    EXPECT_RECT(layout.stepUpCoarse, 0, 16, 24, 34);
    // The top is 10 + 3 and the bottom 13 + 15, both counted from the client's top and not from
    // zero.
    EXPECT_RECT(layout.scaleText, 46, 13, 102, 28);
}

} // namespace
