// NMEA field conversions: angles, altitudes, hemispheres, times and dates.
#include <gtest/gtest.h>

#include <cstdint>

#include "nmea_fields.h"

namespace {

// Feeds single NMEA fields to the conversion functions and pins the accepted values and the texts
// that must be refused. Angles have 2^54 units to the degree, so 0130.00 is 1.5 * 2^54, while
// 51160 makes 512 degrees, or 2^63, one more than a signed 64-bit value holds. The unit for a
// fraction's last digit is cut to a whole number: .45 adds 45 * 3002399751580 but .45000000 adds
// 45000000 * 3002399, so the two expected values differ by 33821100.
TEST(NmeaFields, Angles) {
    struct {
        const char* field;
        int degreeDigits;
        bool present;
        std::int64_t value;
    } cases[] = {
        {"0130.00", 2, true, 27021597764222976},
        {"4916.45", 2, true, 887644474555966845},
        {"4916", 2, true, 887509366567145745},
        {"00000.0000", 3, true, 0},
        // Digits past the eighth do not move the value.
        {"4916.450000001234567890123", 2, true, 887644474522145745},
        {"4916.45000000", 2, true, 887644474522145745},
        {"", 2, false, 0},
        {"491", 2, false, 0},
        {"49x6.45", 2, false, 0},
        {"4916.4a", 2, false, 0},
        // The largest longitudes that 64 bits hold, and the first that they do not.
        {"51159.99", 3, true, 9223369034455024194},
        {"51160", 3, false, 0},
        {"71518.8933", 3, false, 0},
    };
    for (const auto& c : cases) {
        // No case expects -1, so a conversion that returns true without storing a value fails the
        // comparison below.
        std::int64_t value = -1;
        EXPECT_EQ(nimbra::angleField(c.field, c.degreeDigits, &value), c.present) << c.field;
        if (c.present) {
            EXPECT_EQ(value, c.value) << c.field;
        }
    }
}

// Digits past the millimetre are cut, not rounded: 545.4567 gives 545456. The sixteen-digit field
// is refused although its millimetres, about 1.23e18, would still fit in 64 bits.
TEST(NmeaFields, Altitudes) {
    struct {
        const char* field;
        bool present;
        std::int64_t millimetres;
    } cases[] = {
        {"123.4", true, 123400},    {"-12.25", true, -12250}, {"0", true, 0},
        {"545.4567", true, 545456}, {"", false, 0},           {"-", false, 0},
        {"1.2.3", false, 0},        {"12m", false, 0},        {"1234567890123456", false, 0},
    };
    for (const auto& c : cases) {
        std::int64_t value = -1;
        EXPECT_EQ(nimbra::altitudeField(c.field, &value), c.present) << c.field;
        if (c.present) {
            EXPECT_EQ(value, c.millimetres) << c.field;
        }
    }
}

// The factor multiplies the angle, so latitudes count positive to the south and longitudes to the
// east. An empty field keeps the sign; unknown text gives 0, which zeroes the angle.
TEST(NmeaFields, Hemispheres) {
    EXPECT_EQ(nimbra::hemisphereFactor(""), 1);
    EXPECT_EQ(nimbra::hemisphereFactor("S"), 1);
    EXPECT_EQ(nimbra::hemisphereFactor("E"), 1);
    EXPECT_EQ(nimbra::hemisphereFactor("N"), -1);
    EXPECT_EQ(nimbra::hemisphereFactor("W"), -1);
    EXPECT_EQ(nimbra::hemisphereFactor("X"), 0);
    EXPECT_EQ(nimbra::hemisphereFactor("NN"), 0);
}

TEST(NmeaFields, TimesAndDates) {
    std::int64_t seconds = 0, nanoseconds = 0;
    ASSERT_TRUE(nimbra::timeOfDayField("123519.05", &seconds, &nanoseconds));
    EXPECT_EQ(seconds, 12 * 3600 + 35 * 60 + 19);
    // The leading zero of the fraction counts: .05 s is 50 million nanoseconds, not 500 million.
    EXPECT_EQ(nanoseconds, 50000000);
    EXPECT_FALSE(nimbra::timeOfDayField("1235", &seconds, &nanoseconds));
    EXPECT_FALSE(nimbra::timeOfDayField("", &seconds, &nanoseconds));
    int day = 0, month = 0, year = 0;
    ASSERT_TRUE(nimbra::dateField("311214", &day, &month, &year));
    EXPECT_EQ(day, 31);
    EXPECT_EQ(month, 12);
    EXPECT_EQ(year, 2014);
    EXPECT_FALSE(nimbra::dateField("321214", &day, &month, &year));
    EXPECT_FALSE(nimbra::dateField("011314", &day, &month, &year));
    EXPECT_FALSE(nimbra::dateField("0112", &day, &month, &year));
}

} // namespace
