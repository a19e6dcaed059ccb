// UTF-8 to UTF-16 and back: malformed sequences, lengths that cut a text, null texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>

#include "orvik/text.h"

namespace {

using orvik::text::newWideText;
using orvik::text::toUtf16;
using orvik::text::toUtf8;

// A text in UTF-8 and UTF-16: what each table converts from and what that must give.
struct TextPair {
    // Ends up in the generated test name, so it must be unique within its table and hold only
    // letters, digits or underscores.
    const char* name;
    std::string narrow;
    std::u16string wide;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TextPair; a failure then prints the name instead of a dump of the object.
void PrintTo(const TextPair& c, std::ostream* os) { *os << c.name; }

std::string nameOf(const ::testing::TestParamInfo<TextPair>& info) {
    return std::string(info.param.name);
}

class Utf8ToUtf16 : public ::testing::TestWithParam<TextPair> {};

// Both forms of the conversion must agree on every text.
TEST_P(Utf8ToUtf16, GivesTheUtf16Text) {
    const TextPair& c = GetParam();
    EXPECT_EQ(toUtf16(c.narrow), c.wide);
    // The bytes on their own, so that a read past them is caught under the address sanitizer.
    std::unique_ptr<char[]> bytes(new char[c.narrow.size() + 1]);
    // No terminator is copied along, so the two calls below must go by the length alone.
    std::memcpy(bytes.get(), c.narrow.data(), c.narrow.size());
    EXPECT_EQ(toUtf16(bytes.get(), c.narrow.size()), c.wide);
    char16_t* block = newWideText(bytes.get(), c.narrow.size());
    ASSERT_NE(block, nullptr);
    // Reading the block as a zero-terminated text also checks that newWideText ended it right
    // after the last unit.
    EXPECT_EQ(std::u16string(block), c.wide);
    // The block comes from std::malloc, so delete[] would be the wrong way to release it.
    std::free(block);
}

// Some literals are split after an escape because \x takes every hexadecimal digit that follows:
// unsplit, \xFF and b would be read as one number. The malformed rows count one U+FFFD for each
// byte given up. In cutAtTheEnd, E2 asks for two more bytes and finds one, so it is replaced
// alone, and 82 is then replaced as a stray continuation byte.
INSTANTIATE_TEST_SUITE_P(
    Texts, Utf8ToUtf16,
    ::testing::Values(
        TextPair{"ascii", "Get Map", u"Get Map"}, TextPair{"empty", "", u""},
        TextPair{"twoBytes", "k\xC3\xA4rtta", u"k\u00E4rtta"},
        TextPair{"threeBytes", "\xE6\xB8\xAF \xE2\x82\xAC", u"\u6E2F \u20AC"},
        TextPair{"fourBytesBecomeASurrogatePair", "\xF0\x9F\x97\xBA!", u"\U0001F5FA!"},
        TextPair{"highestCodePoint", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        TextPair{"strayByte",
                 "a\xFF"
                 "b",
                 u"a\uFFFDb"},
        TextPair{"strayContinuation",
                 "\x80"
                 "a",
                 u"\uFFFDa"},
        TextPair{"cutAtTheEnd", "\xE2\x82", u"\uFFFD\uFFFD"},
        TextPair{"cutBeforeAscii",
                 "\xF0\x9F\x97"
                 "x",
                 u"\uFFFD\uFFFD\uFFFDx"},
        TextPair{"brokenByALeadByte", "\xC3\xC3\xA4", u"\uFFFD\u00E4"},
        TextPair{"overlong", "over\xC0\xAFlong", u"over\uFFFD\uFFFDlong"},
        TextPair{"overlongThreeBytes", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
        TextPair{"encodedSurrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        TextPair{"pastTheLastCodePoint", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        TextPair{"fiveByteLead", "\xF8\x88\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"}),
    nameOf);

// The text is k, then C3 A4 for one letter, so a length of 2 ends between the two bytes of that
// letter and leaves C3 without its partner.
TEST(Utf8ToUtf16Bounds, ALengthCutsTheTextEvenInsideASequence) {
    const char* text = "k\xC3\xA4rtta";
    EXPECT_EQ(toUtf16(text, 1), u"k");
    EXPECT_EQ(toUtf16(text, 2), u"k\uFFFD");
    EXPECT_EQ(toUtf16(text, 3), u"k\u00E4");
    char16_t* block = newWideText(text, 2);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::u16string(block), u"k\uFFFD");
    std::free(block);
    // A length of zero still gives a block, holding just the terminator; a null result is kept for
    // a null text or a failed allocation.
    block = newWideText(text, 0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[0], u'\0');
    std::free(block);
}

TEST(Utf8ToUtf16Bounds, NullIsEmptyOrNullAndTerminatedTextsAreWhole) {
    EXPECT_EQ(toUtf16(static_cast<const char*>(nullptr)), u"");
    EXPECT_EQ(toUtf16(nullptr, 5), u"");
    // Unlike toUtf16, which turns null into an empty string, newWideText passes null on, so its
    // callers can tell no text from an empty one.
    EXPECT_EQ(newWideText(nullptr), nullptr);
    EXPECT_EQ(newWideText(nullptr, 5), nullptr);
    // A zero-terminated text ends at its terminator, whatever follows it in memory.
    const char twoTexts[] = "Maps\0Tools";
    EXPECT_EQ(toUtf16(twoTexts), u"Maps");
    // The length is found with strlen here, and the block must hold 100000 units and the
    // terminator.
    const std::string longText(100000, 'q');
    char16_t* block = newWideText(longText.c_str());
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::u16string(block), std::u16string(100000, u'q'));
    std::free(block);
}

class Utf16ToUtf8 : public ::testing::TestWithParam<TextPair> {};

// The texts hold no zero unit, so the pointer form, which stops at the first one, must give the
// same bytes as the sized form.
TEST_P(Utf16ToUtf8, GivesTheUtf8Text) {
    EXPECT_EQ(toUtf8(GetParam().wide), GetParam().narrow);
    EXPECT_EQ(toUtf8(GetParam().wide.c_str()), GetParam().narrow);
}

// This direction needs its own table because replacement cannot be undone: a lone surrogate
// becomes EF BF BD, which reads back as U+FFFD and not as the surrogate.
INSTANTIATE_TEST_SUITE_P(
    Texts, Utf16ToUtf8,
    ::testing::Values(TextPair{"ascii", "/home/u/Documents", u"/home/u/Documents"},
                      TextPair{"empty", "", u""},
                      TextPair{"twoBytes", "k\xC3\xA4rtta", u"k\u00E4rtta"},
                      TextPair{"threeBytes", "\xE6\xB8\xAF\xEF\xBF\xBD", u"\u6E2F\uFFFD"},
                      TextPair{"surrogatePair", "\xF0\x9F\x97\xBA\xF4\x8F\xBF\xBF",
                               u"\U0001F5FA\U0010FFFF"},
                      TextPair{"loneHighSurrogateAtTheEnd", "a\xEF\xBF\xBD", u"a\xD83D"},
                      TextPair{"loneHighSurrogateBeforeText",
                               "\xEF\xBF\xBD"
                               "b",
                               u"\xD83D"
                               u"b"},
                      TextPair{"loneLowSurrogate", "\xEF\xBF\xBD", u"\xDDFA"},
                      TextPair{"reversedPair", "\xEF\xBF\xBD\xEF\xBF\xBD", u"\xDDFA\xD83D"}),
    nameOf);

TEST(Utf16ToUtf8Bounds, NullIsEmptyAndWellFormedTextsComeBackUnchanged) {
    EXPECT_EQ(toUtf8(static_cast<const char16_t*>(nullptr)), "");
    // Mixes sequences of one, two, three and four bytes, so the way back has to join a surrogate
    // pair as well.
    const std::string text = "Orvik \xE2\x80\x93 k\xC3\xA4rtta \xF0\x9F\x97\xBA";
    EXPECT_EQ(toUtf8(toUtf16(text)), text);
}

} // namespace
