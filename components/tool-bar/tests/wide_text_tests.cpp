#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "wide_text.h"

namespace {

struct WideCase {
    const char* name;
    std::string narrow;
    std::u16string wide;
};

class WidenTest : public ::testing::TestWithParam<WideCase> {};

TEST_P(WidenTest, GivesTheUtf16Text) {
    char16_t* wide = orvik_bars::widenBytes(GetParam().narrow.data(), GetParam().narrow.size());
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(std::u16string(wide), GetParam().wide);
    std::free(wide);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, WidenTest,
    ::testing::Values(WideCase{"ascii", "Mode", u"Mode"}, WideCase{"empty", "", u""},
                      WideCase{"twoByte", "Zo\xC3\xAB", u"Zo\u00EB"},
                      WideCase{"astral", "\xF0\x9F\x97\xBA", u"\U0001F5FA"},
                      WideCase{"strayByte", "a\xFF" "b", u"a\uFFFDb"},
                      WideCase{"cutSequence", "\xE2\x82", u"\uFFFD\uFFFD"},
                      WideCase{"overlong", "\xC0\xAF", u"\uFFFD\uFFFD"},
                      WideCase{"surrogateEncoded", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"}),
    [](const ::testing::TestParamInfo<WideCase>& info) { return std::string(info.param.name); });

TEST(Widen, NullStaysNullAndLongTextsAreWhole) {
    EXPECT_EQ(orvik_bars::widenText(nullptr), nullptr);
    const std::string longText(100000, 'q');
    char16_t* wide = orvik_bars::widenText(longText.c_str());
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(orvik_bars::wideLength(wide, 200000), 100000u);
    EXPECT_EQ(orvik_bars::wideLength(wide, 10), 10u);
    std::free(wide);
}

} // namespace

namespace {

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
    for (char16_t& c : buffer) c = u'#';
    const int n = orvik_bars::copyWideText(block, GetParam().sizeBytes, buffer, GetParam().capacity);
    EXPECT_EQ(std::u16string(buffer), GetParam().copied);
    EXPECT_EQ(n, static_cast<int>(GetParam().copied.size()));
    for (int i = GetParam().capacity; i < 16; ++i) EXPECT_EQ(buffer[i], u'#') << i;
}

INSTANTIATE_TEST_SUITE_P(Bounds, CopyWideTextTest,
                         ::testing::Values(CopyCase{"wholeBlock", 14, 16, u"harbour"},
                                           CopyCase{"oddSize", 7, 16, u"har"},
                                           CopyCase{"smallBuffer", 14, 4, u"har"},
                                           CopyCase{"oneUnitBuffer", 14, 1, u""},
                                           CopyCase{"emptyBlock", 0, 16, u""},
                                           CopyCase{"negativeSize", -2, 16, u""}),
                         [](const ::testing::TestParamInfo<CopyCase>& info) { return std::string(info.param.name); });

TEST(CopyWideText, StopsAtTheTerminatorAndTakesNullAsEmpty) {
    char16_t buffer[8] = {u'#'};
    EXPECT_EQ(orvik_bars::copyWideText(u"ab\0cd", 12, buffer, 8), 2);
    EXPECT_EQ(std::u16string(buffer), u"ab");
    EXPECT_EQ(orvik_bars::copyWideText(nullptr, 100, buffer, 8), 0);
    EXPECT_EQ(buffer[0], 0);
}

} // namespace
