// The wide texts handed out for display: names from paths and calibration values.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "wide_text.h"
#include "kalmo/geometry.h"

namespace {

// Checks the display text builders against small tables of inputs and expected UTF-16 texts. The
// results pass through take(), which copies the text and frees the original, so the comparisons
// work on owned strings and nothing leaks. The degree cases are built from
// geometryWorldUnitsPerDegree, so they hold whatever that unit is.
constexpr std::int64_t degree = geometryWorldUnitsPerDegree;

// Takes ownership of the text. A null is reported as a failure but becomes an empty string, so the
// remaining cases still run.
std::u16string take(char16_t* text) {
    EXPECT_NE(text, nullptr);
    std::u16string out = text != nullptr ? std::u16string(text) : u"";
    std::free(text);
    return out;
}

struct NameCase {
    const char* path;
    std::u16string name;
};

TEST(WideText, NamesAreTheFileNameWithoutItsLastExtension) {
    // The dot is sought after the last slash only: "/maps.d/plain" keeps "plain", while "/.hidden"
    // is cut at its first character and leaves nothing.
    const NameCase cases[] = {
        {"/My Documents/maps/harbour.old.jpg", u"harbour.old"},
        {"/My Documents/maps/harbour", u"harbour"},
        {"/maps.d/plain", u"plain"},
        {"/.hidden", u""},
        {"/k\xC3\xA4rtta.png", u"k\u00E4rtta"},             // two-byte sequence
        {"/\xE6\xB8\xAF.gif", u"\u6E2F"},                   // three bytes
        {"/\xF0\x9F\x97\xBA.bmp", u"\U0001F5FA"},           // four bytes: a surrogate pair
        {"/bad\xFF\xC3.jpg", u"bad\uFFFD\uFFFD"},           // not UTF-8
        {"/over\xC0\xAFlong.jpg", u"over\uFFFD\uFFFDlong"}, // an overlong "/" is no separator
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(take(database::mapNameOfPath(c.path)), c.name) << c.path;
    }
}

struct DegreeCase {
    std::int64_t world;
    std::u16string longitude;
    std::u16string latitude;
};

TEST(WideText, CalibrationValuesKeepTheirSignAndNameTheirHemisphere) {
    const DegreeCase cases[] = {
        {-(degree * 15) / 2, u"-7.5000W", u"-7.5000N"},
        {(degree * 25) / 2, u"12.5000E", u"12.5000S"},
        {0, u"0.0000", u"0.0000"},
        {180 * degree, u"180.0000E", u"180.0000S"},
    };
    for (const DegreeCase& c : cases) {
        EXPECT_EQ(take(database::longitudeText(c.world)), c.longitude) << c.world;
        EXPECT_EQ(take(database::latitudeText(c.world)), c.latitude) << c.world;
    }
    // The longest value: 20 characters with its sign.
    EXPECT_EQ(take(database::pixelText(INT64_MIN)), u"-9223372036854775808");
    EXPECT_EQ(take(database::pixelText(639)), u"639");
}

} // namespace
