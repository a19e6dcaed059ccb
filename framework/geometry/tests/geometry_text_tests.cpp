// The one-line text form of geometry objects and scalars: encoding, decoding, malformed texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "failing_heap.h"
#include "geometry_fixtures.h"

using namespace geometry_test;

namespace {

// A decoded object is released with one std::free, whereas the default deleter of unique_ptr would
// call delete.
struct DecodedDeleter {
    void operator()(GeometryObject* object) const { std::free(object); }
};
using Decoded = std::unique_ptr<GeometryObject, DecodedDeleter>;

TEST(GeometryText, InitWritesKindAndTypeButNotScalars) {
    GeometryRecord record{};
    // A marker that has to survive, since initialising sets only the header and leaves the scalars
    // to the caller.
    record.scalars.wide[0] = 77;
    geometryInitObject(&record.header, geometryKindLine, geometryTypeWorld);
    EXPECT_EQ(record.header.kind, 2u);
    ASSERT_NE(record.header.type, nullptr);
    EXPECT_EQ(record.header.type->typeNumber, 1);
    EXPECT_EQ(record.scalars.wide[0], 77);
}

// Kind and type are both checked before anything is written. In the second call the kind is valid
// and only the type is not, yet the record must remain a point of type map.
TEST(GeometryText, InitIgnoresKindOrTypeOutOfRange) {
    GeometryRecord record = make(geometryKindPoint, geometryTypeMap, {1, 2});
    geometryInitObject(&record.header, 4, geometryTypeMap);
    geometryInitObject(&record.header, geometryKindSize, 4);
    geometryInitObject(&record.header, -1, -1);
    EXPECT_EQ(record.header.kind, 1u);
    EXPECT_EQ(record.header.type->typeNumber, 0);
}

// The kind comes before the slash and the type after it, so 3/2 is a rectangle in screen units.
// The scalars follow in storage order, without spaces.
TEST(GeometryText, EncodesTheDocumentedExamples) {
    GeometryRecord world =
        make(geometryKindPoint, geometryTypeWorld, {18014398509481984, -18014398509481984});
    EXPECT_EQ(take(geometryEncodeObject(&world.header)),
              "1/1(18014398509481984,-18014398509481984)");
    GeometryRecord screen = make(geometryKindRectangle, geometryTypeScreen, {0, 0, 239, 319});
    EXPECT_EQ(take(geometryEncodeObject(&screen.header)), "3/2(0,0,239,319)");
    GeometryRecord size = make(geometryKindSize, geometryTypeScreen, {240, 320});
    EXPECT_EQ(take(geometryEncodeObject(&size.header)), "0/2(240,320)");
}

// Read through the 32-bit array, the four values must be adjacent. Kept in 8-byte slots, the
// second value would turn up at index 2.
TEST(GeometryText, ScreenScalarsArePacked32Bit) {
    GeometryRecord screen = make(geometryKindRectangle, geometryTypeScreen, {-1, 2, -3, 4});
    EXPECT_EQ(screen.scalars.screen[0], -1);
    EXPECT_EQ(screen.scalars.screen[1], 2);
    EXPECT_EQ(screen.scalars.screen[2], -3);
    EXPECT_EQ(screen.scalars.screen[3], 4);
}

// Every kind with every type, with the extreme values of the type's width.
TEST(GeometryText, RoundTripsEveryKindAndType) {
    for (int type = 0; type < 4; ++type) {
        const bool screen = type == geometryTypeScreen;
        // The extremes depend on the type, because a screen scalar would cut a 64-bit extreme down
        // and the round trip could not match.
        const std::int64_t low = screen ? min32 : min64;
        const std::int64_t high = screen ? max32 : max64;
        for (int kind = 0; kind < 4; ++kind) {
            SCOPED_TRACE("kind " + std::to_string(kind) + " type " + std::to_string(type));
            // Kinds 0 and 1, size and point, have two scalars; kinds 2 and 3, line and rectangle,
            // have four.
            GeometryRecord original =
                kind < 2 ? make(kind, type, {low, high}) : make(kind, type, {low, -1, 0, high});
            char* text = geometryEncodeObject(&original.header);
            ASSERT_NE(text, nullptr);
            Decoded decoded(geometryDecodeObject(text));
            ASSERT_NE(decoded, nullptr) << text;
            EXPECT_EQ(decoded->kind, static_cast<std::uint32_t>(kind));
            EXPECT_EQ(decoded->type->typeNumber, type);
            EXPECT_EQ(scalarsOf(decoded.get()), scalarsOf(&original.header)) << text;
            EXPECT_EQ(geometryEqual(decoded.get(), &original.header), 1);
            // The text is freed last because the checks above print it when they fail.
            std::free(text);
        }
    }
}

// The positive counterpart of this value does not fit in 64 bits, so an encoder that negates first
// and then prints digits would go wrong here.
TEST(GeometryText, MostNegative64BitValueIsSpelledInFull) {
    GeometryRecord point = make(geometryKindPoint, geometryTypeMap, {min64, 0});
    EXPECT_EQ(take(geometryEncodeObject(&point.header)), "1/0(-9223372036854775808,0)");
}

struct DecodeCase {
    const char* text;
    int kind;
    int type;
    std::vector<std::int64_t> scalars;
};

TEST(GeometryText, DecodesLenientTexts) {
    // The kind fixes the number of fields, and the last one takes the rest up to the closing
    // parenthesis or the end of the text. Numbers are read as 64-bit values first, which is why
    // two kinds of overflow differ: 4294967297 is (1 << 32) + 1 and leaves 1 in a screen scalar,
    // while a number too large for 64 bits stops at max64 or min64.
    const DecodeCase cases[] = {
        {"0/2(240,320)", 0, 2, {240, 320}},
        {"1/0(5,6,7)", 1, 0, {5, 6}}, // last field is "6,7", read as far as it is a number
        {"1/0(5,6", 1, 0, {5, 6}},    // no ")": the last field runs to the end
        {"1/0(5,6)trailing", 1, 0, {5, 6}},
        {"3/1( 1,+2,-3,4)", 3, 1, {1, 2, -3, 4}},
        {"1/0(x,7)", 1, 0, {0, 7}}, // a field without a number reads as 0
        {"1/0(1,2,", 1, 0, {1, 2}}, // the last field "2," holds the number 2
        {"1/2(70000,-1)", 1, 2, {70000, -1}},
        {"1/2(4294967297,2)", 1, 2, {1, 2}}, // screen scalars keep the low 32 bits
        {"1/0(99999999999999999999,-99999999999999999999)", 1, 0, {max64, min64}},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.text);
        Decoded decoded(geometryDecodeObject(c.text));
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ(decoded->kind, static_cast<std::uint32_t>(c.kind));
        EXPECT_EQ(decoded->type->typeNumber, c.type);
        EXPECT_EQ(scalarsOf(decoded.get()), c.scalars);
    }
}

TEST(GeometryText, RejectsMalformedTexts) {
    // An empty field is refused, although a field holding text without a number reads as 0. Kind
    // and type must lie in 0 to 3 before any narrowing: 4294967297 cut to 32 bits would pass for
    // kind 1.
    const char* const cases[] = {
        "",         "1",        "/0(1,2)",   "1/(1,2)",    "1/0",
        "1/0 1,2",  "1/0(5)",   "1/0(5)6",   "3/0(1,2,3)", "3/0(1,2,3",
        "4/0(1,2)", "1/4(1,2)", "-1/0(1,2)", "1/-1(1,2)",  "4294967297/0(1,2)",
        "1/0(,2)",  "1/0(1,)",  "1/0(1)2,",  "(1,2)/0",    "1(0/1,2)",
    };
    for (const char* text : cases) {
        EXPECT_EQ(geometryDecodeObject(text), nullptr) << '"' << text << '"';
    }
    EXPECT_EQ(geometryDecodeObject(nullptr), nullptr);
}

TEST(GeometryText, DecodedObjectIsExactlyHeaderPlusScalars) {
    // Under AddressSanitizer a read past the scalars would be reported.
    Decoded screen(geometryDecodeObject("0/2(1,2)"));
    // Two 4-byte scalars are the smallest contents an object can have, just 8 bytes, so reading
    // them at the wider 64-bit size would leave the allocation.
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(std::string(take(geometryEncodeObject(screen.get()))), "0/2(1,2)");
}

// Used in both directions: for encoding, value is the input and text the expected output; for
// decoding it is the other way round.
struct ScalarCase {
    int width;
    std::int64_t value;
    const char* text;
};

TEST(GeometryText, EncodesScalarsAtTheirWidth) {
    // Only the low bytes of the given width count, read as a signed number: 0x1FF at width 1 is
    // the byte 0xFF, thus -1, and 70000 at width 2 is 70000 - 65536 = 4464. Widths other than 1,
    // 2, 4 and 8 give an empty text.
    const ScalarCase cases[] = {
        {1, -128, "-128"},
        {1, 127, "127"},
        {1, 0x1FF, "-1"},
        {2, -32768, "-32768"},
        {2, 70000, "4464"},
        {4, min32, "-2147483648"},
        {4, max32, "2147483647"},
        {8, min64, "-9223372036854775808"},
        {8, max64, "9223372036854775807"},
        {3, 5, ""},
        {0, 5, ""},
        {16, 5, ""},
    };
    for (const ScalarCase& c : cases) {
        SCOPED_TRACE(c.width);
        // Little-endian: the value's low bytes stand first, as a narrower scalar keeps them.
        std::int64_t storage = c.value;
        char* text = geometryEncodeScalar(c.width, &storage);
        ASSERT_NE(text, nullptr); // an unknown width gives the empty text, not null
        EXPECT_STREQ(text, c.text);
        std::free(text);
    }
}

TEST(GeometryText, DecodesScalarsAtTheirWidth) {
    // Leading white space is skipped and reading stops at the first character that does not belong
    // to the number. The value is then cut to the width: 200 in one byte is 200 - 256 = -56. At
    // width 4 a text without a number stores 0, which width 8 does not do.
    const ScalarCase cases[] = {
        {2, 4464, "70000"},
        {2, -1, "65535"},
        {1, -56, "200"},
        {4, -42, "  \t-42xyz"},
        {4, 0, "abc"},
        {4, 0, ""},
        {4, 7, "+7"},
        {8, min64, "-9223372036854775808"},
        {8, max64, "9223372036854775807"},
        {8, -5, "\n-5,6"},
    };
    for (const ScalarCase& c : cases) {
        SCOPED_TRACE(c.text);
        std::int64_t storage = 0x5A5A5A5A5A5A5A5A;
        geometryDecodeScalar(c.width, c.text, &storage);
        // Both variables start with the same pattern, so a write beyond the given width shows up
        // as a difference.
        std::int64_t expected = 0x5A5A5A5A5A5A5A5A;
        std::memcpy(&expected, &c.value,
                    static_cast<std::size_t>(c.width)); // only the width is written
        EXPECT_EQ(storage, expected);
    }
}

// At width 8 a text without a number leaves the old value in place, in contrast to width 4, where
// it stores 0. With an unsupported width nothing is stored even if the number itself is valid.
TEST(GeometryText, DecodeScalarLeavesValueWhenNothingIsStored) {
    const std::pair<int, const char*> cases[] = {
        {8, "abc"}, {8, ""}, {8, "-"}, {3, "12"}, {0, "12"}};
    for (const auto& [width, text] : cases) {
        std::int64_t storage = 1234;
        geometryDecodeScalar(width, text, &storage);
        EXPECT_EQ(storage, 1234) << width << " " << text;
    }
}

TEST(GeometryText, ScalarRoundTripsAtEveryWidth) {
    const std::pair<int, std::int64_t> cases[] = {{1, -128},  {1, 127},   {2, -32768}, {2, 32767},
                                                  {4, min32}, {4, max32}, {8, min64},  {8, max64}};
    for (const auto& [width, value] : cases) {
        std::int64_t in = value;
        char* text = geometryEncodeScalar(width, &in);
        ASSERT_NE(text, nullptr);
        std::int64_t out = 0;
        geometryDecodeScalar(width, text, &out);
        // Built like out, from zero with only the low bytes filled in. For -128 at width 1 both
        // hold 128, because the upper bytes stay zero and the sign is not extended, so comparing
        // out with value would fail.
        std::int64_t expected = 0;
        std::memcpy(&expected, &in, static_cast<std::size_t>(width));
        EXPECT_EQ(out, expected) << text;
        std::free(text);
    }
}

// Encoding and decoding both allocate what they return, and each reports a failed allocation as
// null.
TEST(GeometryText, GivesNullWhenMemoryRunsOut) {
    GeometryRecord point = make(geometryKindPoint, geometryTypeWorld, {1, 2});
    std::int64_t value = 5;
    char* object = nullptr;
    char* scalar = nullptr;
    char* empty = nullptr;
    GeometryObject* decoded = nullptr;
    {
        failing_heap::FailingHeap heap(0);
        object = geometryEncodeObject(&point.header);
        scalar = geometryEncodeScalar(8, &value);
        // Even the empty text for an unsupported width is allocated, so null means lack of memory
        // and an empty text means a bad width.
        empty = geometryEncodeScalar(3, &value);
        decoded = geometryDecodeObject("1/1(1,2)");
    }
    // The checks run after the failing heap is gone, since reporting a failure needs memory as
    // well.
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(scalar, nullptr);
    EXPECT_EQ(empty, nullptr);
    EXPECT_EQ(decoded, nullptr);
}

} // namespace
