// The calibration dialog's angles: the forms they are read in, their limits, written and re-read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "angle_text.h"
#include "kalmo/geometry.h"

namespace {

using tavlo::AngleAxis;
// Checks parseAngle and formatAngle against tables and then against each other. Expected values
// are built from this constant, in whole degrees or through sexagesimal, which repeats the
// parser's integer arithmetic so that results can be compared exactly. The signs follow the stored
// form: west and north are negative, east and south positive, and a text without a letter is
// positive.
constexpr std::int64_t degree = geometryWorldUnitsPerDegree;

// The value the parser's own rule gives for degrees, minutes, seconds and hundredths in the
// degree-mark form: the step is rounded up whenever there are minutes or seconds.
std::int64_t sexagesimal(std::int64_t d, std::int64_t m, std::int64_t s, std::int64_t hundredths,
                         int fractionDigits) {
    // Counts per second of arc: whole seconds, tenths or hundredths, by the number of fraction
    // digits.
    const std::int64_t scale = fractionDigits == 0 ? 1 : (fractionDigits == 1 ? 10 : 100);
    // For 30'15.25" this is (30 * 60 + 15) * 100 + 25 = 181525 hundredths of a second.
    const std::int64_t e = (m * 60 + s) * scale + hundredths;
    std::int64_t step = degree / (3600 * scale);
    if (e != 0) ++step;
    return d * degree + e * step;
}

// value is compared only when valid is true; the refused rows carry 0 as filler.
struct ParseCase {
    const char16_t* text;
    AngleAxis axis;
    bool valid;
    std::int64_t value;
};

class MapViewAngleParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(MapViewAngleParse, readsTheFieldAsTheDialogDoes) {
    const ParseCase& c = GetParam();
    // A marker no refused row may overwrite, which the last check relies on.
    std::int64_t value = 12345;
    // The length -1 reads up to the terminator.
    const bool valid = tavlo::parseAngle(c.text, -1, c.axis, &value);
    EXPECT_EQ(valid, c.valid);
    if (c.valid) EXPECT_EQ(value, c.value);
    else EXPECT_EQ(value, 12345) << "a refused text leaves the value alone";
}

// Pins the limits as well as the forms. Surplus digits are cut, not rounded: 15.567 counts as
// 15.56, and 12.1234567 keeps six decimals. Minutes and seconds may be 60 but not 61. E179°59'60"
// is refused because its 3600 rounded-up steps come to more than one degree, which passes 180.
INSTANTIATE_TEST_SUITE_P(
    Table, MapViewAngleParse,
    ::testing::Values(
        ParseCase{u"E8\u00B030'15.25\"", AngleAxis::longitude, true, sexagesimal(8, 30, 15, 25, 2)},
        ParseCase{u"E8\u00B030'", AngleAxis::longitude, true, sexagesimal(8, 30, 0, 0, 0)},
        ParseCase{u"12\u00B030'15.25\"", AngleAxis::longitude, true,
                  sexagesimal(12, 30, 15, 25, 2)},
        ParseCase{u"12\u00B015.5\"", AngleAxis::latitude, true, sexagesimal(12, 0, 15, 5, 1)},
        ParseCase{u"12\u00B015.567\"", AngleAxis::latitude, true, sexagesimal(12, 0, 15, 56, 2)},
        ParseCase{u"S12\u00B060'60\"", AngleAxis::latitude, true, sexagesimal(12, 60, 60, 0, 0)},
        ParseCase{u"N47.5", AngleAxis::latitude, true, -(47 * degree + 5 * (degree / 10))},
        ParseCase{u"n47.5", AngleAxis::latitude, true, -(47 * degree + 5 * (degree / 10))},
        ParseCase{u"12.1234567", AngleAxis::longitude, true,
                  12 * degree + 123456 * (degree / 1000000)},
        ParseCase{u"12.", AngleAxis::longitude, true, 12 * degree},
        ParseCase{u"W180", AngleAxis::longitude, true, -180 * degree},
        ParseCase{u"W180\u00B0", AngleAxis::longitude, true, -180 * degree},
        ParseCase{u"90", AngleAxis::latitude, true, 90 * degree},
        ParseCase{u"0", AngleAxis::longitude, true, 0},
        ParseCase{u"181", AngleAxis::longitude, false, 0},
        ParseCase{u"E180\u00B00'1\"", AngleAxis::longitude, false, 0},
        ParseCase{u"E179\u00B059'60\"", AngleAxis::longitude, false, 0},
        ParseCase{u"91", AngleAxis::latitude, false, 0},
        ParseCase{u"999", AngleAxis::longitude, false, 0},
        ParseCase{u"1234", AngleAxis::longitude, false, 0},
        ParseCase{u"123", AngleAxis::latitude, false, 0},
        ParseCase{u"E10", AngleAxis::latitude, false, 0},
        ParseCase{u"w10", AngleAxis::latitude, false, 0},
        ParseCase{u"N10", AngleAxis::longitude, false, 0},
        ParseCase{u"", AngleAxis::longitude, false, 0},
        ParseCase{u"E", AngleAxis::longitude, false, 0},
        ParseCase{u"E.5", AngleAxis::longitude, false, 0},
        ParseCase{u"12x", AngleAxis::longitude, false, 0},
        ParseCase{u"12.5x", AngleAxis::longitude, false, 0},
        ParseCase{u" 12", AngleAxis::longitude, false, 0},
        ParseCase{u"12\u00B030", AngleAxis::longitude, false, 0},
        ParseCase{u"12\u00B061'", AngleAxis::longitude, false, 0},
        ParseCase{u"12\u00B030'30'", AngleAxis::longitude, false, 0},
        ParseCase{u"12\u00B0123'", AngleAxis::longitude, false, 0},
        ParseCase{u"12\u00B0'", AngleAxis::longitude, false, 0},
        ParseCase{u"12\u00B010\"5'", AngleAxis::longitude, false, 0},
        ParseCase{u"12\u00B010.5", AngleAxis::longitude, false, 0}));

TEST(MapViewAngleParse, readsNoMoreThanTwentyCharacters) {
    // Twenty characters are a valid decimal angle; whatever follows them is never looked at.
    const std::u16string twenty = u"1.000000000000000000";
    // Guards the premise: with any other length the next check would not test the cut-off.
    ASSERT_EQ(twenty.size(), 20u);
    std::int64_t value = 0;
    // The x would make the text invalid if it were read, as "12x" is in the table above.
    EXPECT_TRUE(tavlo::parseAngle((twenty + u"x").c_str(), -1, AngleAxis::longitude, &value));
    EXPECT_EQ(value, degree);
    // An explicit length shorter than the text is honoured too.
    EXPECT_TRUE(tavlo::parseAngle(u"45x", 2, AngleAxis::latitude, &value));
    // With the length 2 only "45" is parsed and the x stays out of reach.
    EXPECT_EQ(value, 45 * degree);
}

TEST(MapViewAngleParse, reportsEveryDigitItTakes) {
    std::vector<int> digits;
    std::int64_t value = 0;
    // The lambda captures nothing; it reaches the vector through the user pointer given as the
    // last argument.
    ASSERT_TRUE(tavlo::parseAngle(
        u"E8\u00B030'15.257\"", -1, AngleAxis::longitude, &value,
        [](void* user, int digit) { static_cast<std::vector<int>*>(user)->push_back(digit); },
        &digits));
    // The final 7 is missing because a third fraction digit does not count towards the value and
    // is not reported.
    EXPECT_EQ(digits, (std::vector<int>{8, 3, 0, 1, 5, 2, 5}));
}

struct FormatCase {
    std::int64_t value;
    AngleAxis axis;
    const char16_t* text;
};

class MapViewAngleFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(MapViewAngleFormat, writesHemisphereDegreesMinutesSecondsAndHundredths) {
    EXPECT_EQ(tavlo::formatAngle(GetParam().value, GetParam().axis), GetParam().text);
}

// Zero has no hemisphere letter and a single fraction digit, unlike the other rows with their two.
// The negative latitude comes out as N and the positive one as S.
INSTANTIATE_TEST_SUITE_P(
    Table, MapViewAngleFormat,
    ::testing::Values(
        FormatCase{0, AngleAxis::longitude, u"0\u00B00'0.0\""},
        FormatCase{0, AngleAxis::latitude, u"0\u00B00'0.0\""},
        FormatCase{sexagesimal(8, 30, 15, 25, 2), AngleAxis::longitude, u"E8\u00B030'15.25\""},
        FormatCase{-sexagesimal(8, 30, 15, 25, 2), AngleAxis::longitude, u"W8\u00B030'15.25\""},
        FormatCase{-(47 * degree + degree / 2), AngleAxis::latitude, u"N47\u00B030'0.00\""},
        FormatCase{12 * degree + degree / 4, AngleAxis::latitude, u"S12\u00B015'0.00\""},
        FormatCase{-180 * degree, AngleAxis::longitude, u"W180\u00B00'0.00\""}));

TEST(MapViewAngleFormat, readsBackWhatItWrites) {
    // Covers the smallest positive value, a small offset above whole degrees, a large negative
    // angle, and a fraction of a degree that is no round number of minutes or seconds.
    for (std::int64_t v :
         {std::int64_t{1}, 7 * degree + 12345, -(179 * degree) - 999999999, 45 * degree / 7}) {
        for (AngleAxis axis : {AngleAxis::longitude, AngleAxis::latitude}) {
            // The value beyond -179 degrees is valid only as a longitude; as a latitude parseAngle
            // would refuse its text.
            if (axis == AngleAxis::latitude && (v > 90 * degree || v < -90 * degree)) continue;
            std::int64_t back = 0;
            const std::u16string text = tavlo::formatAngle(v, axis);
            // Stops the test on a refusal, since back would then hold no parsed value to compare.
            ASSERT_TRUE(tavlo::parseAngle(text.c_str(), -1, axis, &back));
            // Hundredths of a second are the resolution of the text.
            EXPECT_LT(std::llabs(back - v), degree / 360000 + 1000);
        }
    }
}

} // namespace
