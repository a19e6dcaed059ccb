// Measuring and copying wide texts within their block and their buffer.
#include <gtest/gtest.h>

#include <string>

#include "wide_text.h"

namespace {

// Checks that wide texts are measured and copied without leaving their limits. The copy has two
// bounds in different units, the source block in bytes and the buffer in characters with the
// terminator; table cases vary each of them, and marker characters show any write past the buffer.
TEST(WideLength, CountsUpToTheTerminatorOrTheLimit) {
    const std::u16string longText(100000, u'q');
    EXPECT_EQ(orvik_bars::wideLength(longText.c_str(), 200000), 100000u);
    EXPECT_EQ(orvik_bars::wideLength(longText.c_str(), 10), 10u);
    EXPECT_EQ(orvik_bars::wideLength(u"", 10), 0u);
    EXPECT_EQ(orvik_bars::wideLength(nullptr, 10), 0u);
}

struct CopyCase {
    const char* name;
    long long sizeBytes;
    int capacity;
    std::u16string copied;
};

class CopyWideTextTest : public ::testing::TestWithParam<CopyCase> {};

TEST_P(CopyWideTextTest, StaysInsideTheBlockAndTheBuffer) {
    // "harbour" without a terminator of its own: only the block's size bounds it.
    const char16_t block[] = {u'h', u'a', u'r', u'b', u'o', u'u', u'r'};
    char16_t buffer[16];
    // Filled with markers, so that untouched units can be told from written ones.
    for (char16_t& c : buffer) c = u'#';
    const int n =
        orvik_bars::copyWideText(block, GetParam().sizeBytes, buffer, GetParam().capacity);
    EXPECT_EQ(std::u16string(buffer), GetParam().copied);
    EXPECT_EQ(n, static_cast<int>(GetParam().copied.size()));
    // Everything from the stated capacity on must still hold its marker.
    for (int i = GetParam().capacity; i < 16; ++i) EXPECT_EQ(buffer[i], u'#') << i;
}

// Two bytes make a unit and an odd byte is dropped: 7 bytes give 3 units, "har".
INSTANTIATE_TEST_SUITE_P(
    Bounds, CopyWideTextTest,
    ::testing::Values(CopyCase{"wholeBlock", 14, 16, u"harbour"},
                      CopyCase{"oddSize", 7, 16, u"har"}, CopyCase{"smallBuffer", 14, 4, u"har"},
                      CopyCase{"oneUnitBuffer", 14, 1, u""}, CopyCase{"emptyBlock", 0, 16, u""},
                      CopyCase{"negativeSize", -2, 16, u""}),
    [](const ::testing::TestParamInfo<CopyCase>& info) { return std::string(info.param.name); });

TEST(CopyWideText, StopsAtTheTerminatorAndTakesNullAsEmpty) {
    char16_t buffer[8] = {u'#'};
    // The 12 bytes cover all six units, yet the copy ends at the inner terminator.
    EXPECT_EQ(orvik_bars::copyWideText(u"ab\0cd", 12, buffer, 8), 2);
    EXPECT_EQ(std::u16string(buffer), u"ab");
    EXPECT_EQ(orvik_bars::copyWideText(nullptr, 100, buffer, 8), 0);
    // A null text still writes the terminator, replacing the earlier "ab".
    EXPECT_EQ(buffer[0], 0);
}

} // namespace
