// Reading name=value items: quotes, delimiters, empty parts, the last item and null texts.
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "kalmo/text.h"

namespace {

using Items = std::vector<std::pair<std::string, std::string>>;

// Takes over the block and frees it. The special text keeps a pointer that was never written apart
// from an empty string, which is a block of its own.
std::string taken(char* text) {
    if (text == nullptr) return "<untouched>";
    std::string copy = text;
    std::free(text);
    return copy;
}

// Reads every item the way the components do; the rest that is no item comes back too.
Items readItems(const char* text, const char* quote, const char* delimiter, std::string& rest) {
    Items items;
    const char* at = text;
    // The limit ends the test if the parser keeps returning items without reaching the end.
    for (int guard = 0; guard < 100; ++guard) {
        // Both pointers start as null in each round, since the blocks of the previous item are
        // already freed and an empty part leaves its pointer as it was.
        char* name = nullptr;
        char* value = nullptr;
        const char* next = parseAttributeValueItem(at, quote, delimiter, &name, &value);
        if (next == nullptr) {
            // When no item is left, the text that remains arrives through the name pointer: after
            // "a=1;" the text "junk" has no equals sign and comes back as the rest. The value must
            // stay null.
            rest = taken(name);
            EXPECT_EQ(value, nullptr);
            return items;
        }
        // Progress is required, because the returned place is where the next round starts reading.
        EXPECT_GT(next, at);
        items.emplace_back(taken(name), taken(value));
        at = next;
    }
    ADD_FAILURE() << "no end of items in " << text;
    return items;
}

// One text with its expected items in order. The quote string may be null or empty for no quoting,
// and rest is "" when the items use up the whole text.
struct ItemCase {
    const char* text;
    const char* quote;
    const char* delimiter;
    Items items;
    const char* rest;
};

class TextAttributeItems : public testing::TestWithParam<ItemCase> {};

TEST_P(TextAttributeItems, ReadsEveryItemThenStops) {
    const ItemCase& c = GetParam();
    std::string rest;
    // The call fills rest as a side effect, so rest can only be compared in a later statement.
    EXPECT_EQ(readItems(c.text, c.quote, c.delimiter, rest), c.items);
    EXPECT_EQ(rest, c.rest);
}

// The first equals sign outside quotes splits an item, so "filter=source='a,b'" keeps its second
// one in the value, while in "\"a=b\"=c" the quoted one belongs to the name. With the delimiter
// "\r\n" a lone "\r" is ordinary text, which is why "x\ry" stays whole.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextAttributeItems,
    testing::Values(
        ItemCase{"port=1;baudrate=4800;", nullptr, ";", {{"port", "1"}, {"baudrate", "4800"}}, ""},
        ItemCase{"select=name:string,filter=source='a,b'",
                 "'",
                 ",",
                 {{"select", "name:string"}, {"filter", "source='a,b'"}},
                 ""},
        // Without a quote string the quoted comma ends the value.
        ItemCase{"filter=source='a,b'", nullptr, ",", {{"filter", "source='a"}}, "b'"},
        ItemCase{"filter=source=\"x=y, z\",select=name:string",
                 "\"",
                 ",",
                 {{"filter", "source=\"x=y, z\""}, {"select", "name:string"}},
                 ""},
        ItemCase{"\"a=b\"=c", "\"", ",", {{"\"a=b\"", "c"}}, ""},
        ItemCase{"tavloScale=5000\ntavloDecoration=1\n",
                 nullptr,
                 "\n",
                 {{"tavloScale", "5000"}, {"tavloDecoration", "1"}},
                 ""},
        ItemCase{"a=1\r\nb=x\ry\r\n", nullptr, "\r\n", {{"a", "1"}, {"b", "x\ry"}}, ""},
        ItemCase{"a=1;junk", nullptr, ";", {{"a", "1"}}, "junk"},
        // An unclosed quote runs to the end.
        ItemCase{"a='1;b=2", "'", ";", {{"a", "'1;b=2"}}, ""},
        // A multi-character quote string is matched whole.
        ItemCase{"a=<<x;y<<;b=2", "<<", ";", {{"a", "<<x;y<<"}, {"b", "2"}}, ""},
        // An empty quote string quotes nothing.
        ItemCase{"a=1;b=2", "", ";", {{"a", "1"}, {"b", "2"}}, ""},
        ItemCase{"", nullptr, ";", {}, ""}));

TEST(TextAttributeItem, LastItemEndsAtTheTerminatingZero) {
    const char text[] = "a=1";
    char* name = nullptr;
    char* value = nullptr;
    const char* next = parseAttributeValueItem(text, nullptr, ";", &name, &value);
    // The result points at the zero and not past it, so it can be passed straight back in as the
    // next text.
    EXPECT_EQ(next, text + 3);
    EXPECT_EQ(taken(name), "a");
    EXPECT_EQ(taken(value), "1");
    // taken has freed both blocks, so the pointers must be cleared before they are used again.
    name = value = nullptr;
    EXPECT_EQ(parseAttributeValueItem(next, nullptr, ";", &name, &value), nullptr);
    // At an empty text the name becomes an allocated empty string, not an untouched pointer.
    EXPECT_EQ(taken(name), "");
    EXPECT_EQ(value, nullptr);
}

// Expected texts use the "<untouched>" mark of taken, and next is the offset from the start of the
// text where reading goes on.
struct EmptyPartCase {
    const char* text;
    const char* name;
    const char* value;
    int next;
};

class TextAttributeItemEmptyParts : public testing::TestWithParam<EmptyPartCase> {};

TEST_P(TextAttributeItemEmptyParts, LeaveTheirPointersUntouched) {
    const EmptyPartCase& c = GetParam();
    char* name = nullptr;
    char* value = nullptr;
    const char* next = parseAttributeValueItem(c.text, nullptr, ";", &name, &value);
    // The offset below is only meaningful for a non-null result, so the test stops here otherwise.
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next - c.text, c.next);
    EXPECT_EQ(taken(name), c.name);
    EXPECT_EQ(taken(value), c.value);
}

// The text "=" is still an item: next is 1 although both pointers stay untouched. A caller
// therefore has to judge by the returned place and not by the name or value. In "=5;" the offset 3
// lies behind the delimiter, in "a=" the offset 2 is the terminating zero.
INSTANTIATE_TEST_SUITE_P(Cases, TextAttributeItemEmptyParts,
                         testing::Values(EmptyPartCase{"=5;", "<untouched>", "5", 3},
                                         EmptyPartCase{"a=;b=1", "a", "<untouched>", 3},
                                         EmptyPartCase{"a=", "a", "<untouched>", 2},
                                         EmptyPartCase{"=", "<untouched>", "<untouched>", 1}));

// Unlike an empty text, a null text leaves even the name untouched.
TEST(TextAttributeItem, NullTextGivesNoItem) {
    char* name = nullptr;
    char* value = nullptr;
    EXPECT_EQ(parseAttributeValueItem(nullptr, nullptr, ";", &name, &value), nullptr);
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(value, nullptr);
}

} // namespace
