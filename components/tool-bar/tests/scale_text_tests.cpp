// The scale text: the denominator with its letter, and cut to the buffer it is given.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "scale_text.h"

namespace {

using orvik_bars::formatScaleText;
using orvik_bars::scaleTextCapacity;

// Checks the text made for a scale denominator, both its form and how it is cut to a small buffer.
// A table of denominators around the points where the letter changes runs through one
// parameterised test, and a separate test guards the buffer's end with marker characters.
struct ScaleCase {
    int denominator;
    const char16_t* shown;
};

class ScaleTextTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ScaleTextTest, ShowsTheDenominatorWithItsLetter) {
    char16_t buffer[scaleTextCapacity];
    const int length = formatScaleText(GetParam().denominator, buffer, scaleTextCapacity);
    EXPECT_EQ(std::u16string(buffer), std::u16string(GetParam().shown));
    // The returned length leaves out the terminator.
    EXPECT_EQ(length, static_cast<int>(std::u16string(GetParam().shown).size()));
}

// From 1000000 the value is divided by 1000 and from 100000000 by 1000000, rounding down: 99999999
// gives 99999k. Negative values stay whole.
INSTANTIATE_TEST_SUITE_P(
    Thresholds, ScaleTextTest,
    ::testing::Values(ScaleCase{200000, u"1:200000"}, ScaleCase{999999, u"1:999999"},
                      ScaleCase{1000000, u"1:1000k"}, ScaleCase{99999999, u"1:99999k"},
                      ScaleCase{100000000, u"1:100m"}, ScaleCase{2500000, u"1:2500k"},
                      ScaleCase{150000000, u"1:150m"}, ScaleCase{1000, u"1:1000"},
                      ScaleCase{0, u"1:0"}, ScaleCase{INT_MAX, u"1:2147m"}, ScaleCase{-5, u"1:-5"},
                      ScaleCase{INT_MIN, u"1:-2147483648"}),
    [](const ::testing::TestParamInfo<ScaleCase>& info) {
        const int n = info.param.denominator;
        // Test names cannot hold a minus sign. Widening first keeps the negation of INT_MIN from
        // overflowing.
        return (n < 0 ? std::string("minus") : std::string("n")) +
               std::to_string(n < 0 ? -static_cast<long long>(n) : n);
    });

TEST(ScaleText, IsCutToTheBufferItIsGiven) {
    char16_t buffer[6] = {u'x', u'x', u'x', u'x', u'x', u'#'};
    // Five units hold four characters and the terminator.
    EXPECT_EQ(formatScaleText(200000, buffer, 5), 4);
    EXPECT_EQ(std::u16string(buffer), u"1:20");
    EXPECT_EQ(buffer[5], u'#');

    char16_t untouched[1] = {u'#'};
    EXPECT_EQ(formatScaleText(200000, untouched, 0), 0);
    EXPECT_EQ(untouched[0], u'#');
}

} // namespace
