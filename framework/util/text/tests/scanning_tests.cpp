// Copying texts and scanning to a delimiter or while a predicate holds, with null arguments.
#include <cctype>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "kalmo/text.h"

namespace {

// Marks a text pointer that a call must leave alone.
char untouchedMark[] = "untouched";
char* const untouched = untouchedMark;

std::string describe(const char* text) {
    return text == untouched ? "<untouched>" : text == nullptr ? "<null>" : text;
}

void release(char* text) {
    if (text != untouched) std::free(text);
}

TEST(TextCollect, CopiesIntoANewBlock) {
    const char original[] = "a=1;b";
    char* copy = collect(original);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, original);
    EXPECT_STREQ(copy, original);
    std::free(copy);
    EXPECT_EQ(collect(nullptr), nullptr);
}

struct ScanCase {
    const char* text;
    const char* delimiter;
    int found; // offset of the delimiter, -1 when it does not occur
    const char* collected;
};

class TextScanAndCollect : public testing::TestWithParam<ScanCase> {};

TEST_P(TextScanAndCollect, FindsTheWholeDelimiterAndCopiesWhatPrecedesIt) {
    const ScanCase& c = GetParam();
    char* collected = untouched;
    const char* result = scanAndCollect(c.text, c.delimiter, &collected);
    EXPECT_EQ(result == nullptr ? -1 : result - c.text, c.found);
    EXPECT_EQ(describe(collected), c.collected);
    release(collected);

    // Without a place for the copy the search answers the same.
    EXPECT_EQ(scanAndCollect(c.text, c.delimiter, nullptr), result);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextScanAndCollect,
    testing::Values(ScanCase{"abc", ";", -1, "abc"}, ScanCase{";abc", ";", 0, "<untouched>"},
                    ScanCase{"x=1;y", ";", 3, "x=1"}, ScanCase{"a\rb\r\nc", "\r\n", 3, "a\rb"},
                    ScanCase{"a;;b", ";;", 1, "a"}, ScanCase{"a;b;;", ";;", 3, "a;b"},
                    // A delimiter cut off by the end of the text does not occur.
                    ScanCase{"ab;", ";;", -1, "ab;"}, ScanCase{"", ";", -1, ""},
                    ScanCase{"abc", "", -1, "abc"}, ScanCase{"abc", nullptr, -1, "abc"}));

TEST(TextScanAndCollect, NullTextGivesNullAndLeavesThePointer) {
    char* collected = untouched;
    EXPECT_EQ(scanAndCollect(nullptr, ";", &collected), nullptr);
    EXPECT_EQ(collected, untouched);
}

int isDigitCharacter(int c) { return std::isdigit(static_cast<unsigned char>(c)); }

int isNegative(int c) { return c < 0; }

struct PositionCase {
    const char* text;
    int (*predicate)(int);
    int stop; // offset of the first character that fails
    const char* collected;
};

class TextScanAndCollectPos : public testing::TestWithParam<PositionCase> {};

TEST_P(TextScanAndCollectPos, StopsAtTheFirstFailingCharacter) {
    const PositionCase& c = GetParam();
    char* collected = untouched;
    const char* result = scanAndCollectPos(c.text, c.predicate, &collected);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result - c.text, c.stop);
    EXPECT_EQ(describe(collected), c.collected);
    release(collected);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextScanAndCollectPos,
                         testing::Values(PositionCase{"123abc", isDigitCharacter, 3, "123"},
                                         PositionCase{"999", isDigitCharacter, 3, "999"},
                                         PositionCase{"abc", isDigitCharacter, 0, "<untouched>"},
                                         PositionCase{"", isDigitCharacter, 0, "<untouched>"},
                                         // Bytes above 127 reach the predicate as negative values.
                                         PositionCase{"\xC3\xA9x", isNegative, 2, "\xC3\xA9"}));

TEST(TextScanAndCollectPos, NullTextOrPredicateGivesNull) {
    char* collected = untouched;
    EXPECT_EQ(scanAndCollectPos(nullptr, isDigitCharacter, &collected), nullptr);
    EXPECT_EQ(scanAndCollectPos("12", nullptr, &collected), nullptr);
    EXPECT_EQ(collected, untouched);
}

} // namespace
