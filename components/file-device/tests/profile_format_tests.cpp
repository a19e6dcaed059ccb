// The profile layout read and written on in-memory streams.
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "profile_format.h"

namespace {

using Sections = std::vector<std::pair<std::string, std::string>>;

// What one read gave. sections stays empty unless status is 0.
struct ReadOutcome {
    int status = 0;
    Sections sections;
};

ReadOutcome readText(const std::string& content) {
    std::string bytes = content;
    bytes.push_back('\0'); // fmemopen needs a non-empty buffer; the zero is never read
    std::FILE* file = fmemopen(bytes.data(), content.size() > 0 ? content.size() : 1, "r");
    // For empty content the stream still holds one byte. Consuming it puts the stream at its end,
    // so the reader finds nothing, as in an empty file.
    if (content.empty()) std::fgetc(file);
    // The junk start values make the failure checks below meaningful: nulls and a count of 0 can
    // then only have been stored by readSections.
    char** names = reinterpret_cast<char**>(1);
    char** texts = reinterpret_cast<char**>(1);
    int count = -1;
    ReadOutcome outcome;
    outcome.status = felmar::readSections(file, &names, &texts, &count);
    std::fclose(file);
    if (outcome.status != 0) {
        EXPECT_EQ(names, nullptr);
        EXPECT_EQ(texts, nullptr);
        EXPECT_EQ(count, 0);
        return outcome;
    }
    // Each name and each text is its own allocation and is freed after being copied; the two
    // arrays follow once the loop no longer needs them.
    for (int i = 0; i < count; ++i) {
        outcome.sections.emplace_back(names[i], texts[i]);
        std::free(names[i]);
        std::free(texts[i]);
    }
    std::free(names);
    std::free(texts);
    return outcome;
}

// Both vectors must have the same length, since the count is taken from names alone. A null in
// texts stands for a section without text.
std::string writeText(const std::vector<const char*>& names,
                      const std::vector<const char*>& texts) {
    char* data = nullptr;
    size_t size = 0;
    std::FILE* file = open_memstream(&data, &size);
    EXPECT_EQ(
        felmar::writeSections(file, names.data(), texts.data(), static_cast<int>(names.size())), 0);
    // The stream has to be closed before data and size are used, because they are brought up to
    // date on a flush or close. The buffer then belongs to the caller, who frees it.
    std::fclose(file);
    std::string text(data, size);
    std::free(data);
    return text;
}

struct ReadCase {
    const char* label;
    const char* content;
    int status;
    Sections sections;
};

void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.label; }

class ProfileRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ProfileRead, ReadsWhatTheFileHolds) {
    const ReadCase& c = GetParam();
    const ReadOutcome outcome = readText(c.content);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.sections, c.sections);
}

// The same profile as an editor on another system saves it.
TEST_P(ProfileRead, ReadsLinesEndedWithCrLfTheSame) {
    const ReadCase& c = GetParam();
    std::string crlf;
    // Puts "\r" before each "\n", so "0\n" becomes "0\r\n". The expected sections stay those of
    // the original, which means that a line break must come back as a plain "\n" either way.
    for (const char byte : std::string(c.content)) {
        if (byte == '\n') crlf += '\r';
        crlf += byte;
    }
    const ReadOutcome outcome = readText(crlf);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.sections, c.sections);
}

// The two big counts differ: 2147483647 still fits a 32-bit int and fails because the sections run
// out, while 99999999999 does not fit at all. A section cut off by the end of the file is
// accepted, and its last line gains a line break, so "x\ny" reads as "x\ny\n". Sections beyond the
// count are ignored. In the binary case content is a C string, so the reader gets just the bytes
// before the first zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileRead,
    ::testing::Values(
        ReadCase{"zero", "0\n", 0, {}},
        ReadCase{"four",
                 "4\nbegin nimbraPersistence\ncontrol=port=1;\nend\nbegin felmarPersistence\nend\n"
                 "begin databasePersistence\nmap\nfile:/m.png\n(\n)\n\nend\n"
                 "begin tavloPersistence\ntavloDecoration=7\n\nend\n",
                 0,
                 {{"nimbraPersistence", "control=port=1;\n"},
                  {"felmarPersistence", ""},
                  {"databasePersistence", "map\nfile:/m.png\n(\n)\n\n"},
                  {"tavloPersistence", "tavloDecoration=7\n\n"}}},
        ReadCase{"endMissingAtEnd", "1\nbegin a\nx\ny", 0, {{"a", "x\ny\n"}}},
        // The "\r"s that end a line, before "\n" or the end of the file, are part of its
        // line break; any other "\r" is text.
        ReadCase{"loneCarriageReturns",
                 "1\nbegin a\rb\nx\ry\n\rz\rend\nw\r",
                 0,
                 {{"a\rb", "x\ry\n\rz\rend\nw\n"}}},
        ReadCase{"runsOfCarriageReturns", "1\nbegin a\r\r\nx\r\r\r\ny\r\r", 0, {{"a", "x\ny\n"}}},
        ReadCase{"nameWithSpaces", "1\nbegin my long name\nend\n", 0, {{"my long name", ""}}},
        ReadCase{"emptyName", "1\nbegin \nend\n", 0, {{"", ""}}},
        ReadCase{"blankLinesAfterCount", "1\n\n\nbegin a\nend\n", 0, {{"a", ""}}},
        ReadCase{"moreSectionsThanCounted", "1\nbegin a\nend\nbegin b\nend\n", 0, {{"a", ""}}},
        ReadCase{"secondNotBegin", "2\nbegin a\nx\nend\nbogus\n", -2, {}},
        ReadCase{"countLargerThanSections", "3\nbegin a\nend\n", -2, {}},
        ReadCase{"hugeCount", "2147483647\nbegin a\nend\n", -2, {}},
        ReadCase{"overflowingCount", "99999999999\nbegin a\nend\n", -2, {}},
        ReadCase{"negativeCount", "-1\n", -2, {}}, ReadCase{"noCount", "begin a\nend\n", -2, {}},
        ReadCase{"emptyFile", "", -2, {}}, ReadCase{"beginWithoutBlank", "1\nbegin\nend\n", -2, {}},
        ReadCase{"binary", "\x89PNG\r\n\x1a\n\x00\x01", -2, {}}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.label); });

// No sections still gives a count line. The text that ends in "\n" gets a further line break and
// so an empty line before "end", while the null text gets no line at all.
TEST(ProfileWrite, LaysOutCountSectionsAndTexts) {
    EXPECT_EQ(writeText({}, {}), "0\n");
    EXPECT_EQ(writeText({"nimbraPersistence", "felmarPersistence", "tavloPersistence"},
                        {"control=port=1;", nullptr, "a=1\nb=2\n"}),
              "3\nbegin nimbraPersistence\ncontrol=port=1;\nend\nbegin felmarPersistence\nend\n"
              "begin tavloPersistence\na=1\nb=2\n\nend\n");
}

// A round trip is not exact: "x" returns as "x\n" and "y\n" as "y\n\n". A null text returns as an
// empty string, not as null.
TEST(ProfileWrite, ReadsBackWithOneMoreLineBreak) {
    const std::string written = writeText({"a", "b", "c"}, {"x", nullptr, "y\n"});
    const ReadOutcome outcome = readText(written);
    ASSERT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.sections, (Sections{{"a", "x\n"}, {"b", ""}, {"c", "y\n\n"}}));
}

TEST(ProfileWrite, ReportsAStreamThatFails) {
    // A stream opened for reading refuses every write.
    std::string bytes = "x";
    std::FILE* file = fmemopen(bytes.data(), bytes.size(), "r");
    const char* names[] = {"a"};
    const char* texts[] = {"b"};
    EXPECT_EQ(felmar::writeSections(file, names, texts, 1), -5);
    std::fclose(file);
}

} // namespace
