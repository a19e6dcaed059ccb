// URLs split into their kind and texts, and malformed URLs with their error codes.
#include <string>

#include <gtest/gtest.h>

#include "kalmo/text.h"

namespace {

// Keeps a missing text apart from an empty one, which the cases below rely on.
std::string describe(const char* text) { return text == nullptr ? "<null>" : text; }

// first and second are the expected texts in the form describe gives them; position is the offset
// just behind the first colon.
struct UrlCase {
    const char* text;
    int kind;
    const char* first;
    const char* second;
    int position;
};

void PrintTo(const UrlCase& c, std::ostream* out) { *out << c.text; }

class TextUrl : public testing::TestWithParam<UrlCase> {};

TEST_P(TextUrl, SplitsIntoKindAndTexts) {
    const UrlCase& c = GetParam();
    // 99 is not an expected value in these cases, so a parse that left an output unwritten would
    // show.
    int error = 99;
    int position = 99;
    ParsedURL* url = parseURL(c.text, &error, &position);
    // The lines below read through the pointer, so a null result has to end the test here.
    ASSERT_NE(url, nullptr);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(position, c.position);
    EXPECT_EQ(url->kind, c.kind);
    EXPECT_EQ(describe(url->first), c.first);
    EXPECT_EQ(describe(url->second), c.second);
    EXPECT_EQ(deleteParsedURL(url), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Files, TextUrl,
    testing::Values(UrlCase{"file:/My Documents/orvik.txt", urlKindFile, "<null>",
                            "/My Documents/orvik.txt", 5},
                    UrlCase{"file://host/dir/a.jpg", urlKindFile, "host", "/dir/a.jpg", 5},
                    UrlCase{"file://host", urlKindFile, "host", "<null>", 5},
                    UrlCase{"file:///a.jpg", urlKindFile, "<null>", "/a.jpg", 5},
                    UrlCase{"file://", urlKindFile, "<null>", "<null>", 5},
                    UrlCase{"file:/", urlKindFile, "<null>", "/", 5},
                    UrlCase{"f:/x", urlKindFile, "<null>", "/x", 2},
                    UrlCase{"fil:/x?y", urlKindFile, "<null>", "/x?y", 4},
                    UrlCase{":/x", urlKindFile, "<null>", "/x", 1}));

// Only the first question mark splits, so the one inside the quoted "file:/a?b" stays in the
// second text. "database:/map?" has an empty query where "database:/lai" has none. With no table
// name, "database:/" gives an empty first text, but "database:/?q=1" gives null.
INSTANTIATE_TEST_SUITE_P(
    Databases, TextUrl,
    testing::Values(UrlCase{"database:/map?select=name:string", urlKindDatabase, "map",
                            "select=name:string", 9},
                    UrlCase{"database:/lai", urlKindDatabase, "lai", "<null>", 9},
                    UrlCase{"database:/map?filter=source=\"file:/a?b\"", urlKindDatabase, "map",
                            "filter=source=\"file:/a?b\"", 9},
                    UrlCase{"database:/map?", urlKindDatabase, "map", "", 9},
                    UrlCase{"database:/", urlKindDatabase, "", "<null>", 9},
                    UrlCase{"database:/?q=1", urlKindDatabase, "<null>", "q=1", 9},
                    UrlCase{"da:/lai", urlKindDatabase, "lai", "<null>", 3}));

// "d" begins both debug and database and is taken as debug, whatever follows the colon. Other
// schemes get both texts even when one is empty, as the second of "debugger:" shows, and their
// rest is not split further: "//a:8/b" keeps its slashes and its later colon.
INSTANTIATE_TEST_SUITE_P(
    Others, TextUrl,
    testing::Values(UrlCase{"debug:", urlKindDebug, "<null>", "<null>", 6},
                    UrlCase{"d:anything", urlKindDebug, "<null>", "<null>", 2},
                    UrlCase{"deb:x", urlKindDebug, "<null>", "<null>", 4},
                    UrlCase{"positioning:/position", urlKindOther, "positioning", "/position", 12},
                    // Only leading parts select a known scheme; longer names and other cases
                    // are other schemes.
                    UrlCase{"files:/x", urlKindOther, "files", "/x", 6},
                    UrlCase{"debugger:", urlKindOther, "debugger", "", 9},
                    UrlCase{"FILE:/x", urlKindOther, "FILE", "/x", 5},
                    UrlCase{"http://a:8/b", urlKindOther, "http", "//a:8/b", 5}));

// A text that must be refused, with both outputs expected from the refusal.
struct BadUrlCase {
    const char* text;
    int error;
    int position;
};

class TextMalformedUrl : public testing::TestWithParam<BadUrlCase> {};

TEST_P(TextMalformedUrl, GivesNullWithTheErrorCode) {
    const BadUrlCase& c = GetParam();
    int error = 99;
    int position = 99;
    EXPECT_EQ(parseURL(c.text, &error, &position), nullptr);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(position, c.position);
}

// The position depends on the failure: 0 without a colon, -1 for a file path with no leading
// slash, and the offset behind the colon for a database path with none. A backslash does not count
// as the leading slash.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextMalformedUrl,
    testing::Values(BadUrlCase{"nocolon", -1, 0}, BadUrlCase{"", -1, 0}, BadUrlCase{nullptr, -1, 0},
                    BadUrlCase{"file:relative.txt", -3, -1}, BadUrlCase{"file:", -3, -1},
                    BadUrlCase{"file:\\dir\\a.jpg", -3, -1}, BadUrlCase{"database:map", -3, 9},
                    BadUrlCase{"database:", -3, 9}));

TEST(TextUrl, OptionalOutputsMayBeNull) {
    ParsedURL* url = parseURL("database:/lai", nullptr, nullptr);
    ASSERT_NE(url, nullptr);
    EXPECT_EQ(url->kind, urlKindDatabase);
    EXPECT_EQ(deleteParsedURL(url), 1);
    // The failing path has to cope with null outputs as well.
    EXPECT_EQ(parseURL("file:x", nullptr, nullptr), nullptr);
}

TEST(TextUrl, DeletingNullGivesZero) { EXPECT_EQ(deleteParsedURL(nullptr), 0); }

} // namespace
