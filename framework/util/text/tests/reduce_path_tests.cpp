// Paths with "." and ".." segments reduced in place.
#include <string>

#include <gtest/gtest.h>

#include "kalmo/text.h"

namespace {

// A path as given and the text expected in the same buffer afterwards.
struct PathCase {
    const char* path;
    const char* reduced;
};

// GoogleTest finds this by argument-dependent lookup and prints the path for a case instead of the
// bytes of the struct.
void PrintTo(const PathCase& c, std::ostream* out) { *out << '"' << c.path << '"'; }

class TextReducePath : public testing::TestWithParam<PathCase> {};

TEST_P(TextReducePath, ReducesInPlace) {
    const PathCase& c = GetParam();
    // The reduction writes into its argument, so it needs a writable copy of the literal.
    std::string path = c.path;
    EXPECT_EQ(reducePath(path.data()), 1);
    // The string object keeps its old length when the text inside gets shorter, so the comparison
    // goes by the terminating zero and not by path itself.
    EXPECT_STREQ(path.c_str(), c.reduced);
}

// A ".." removes the segment before it: "a/b/../../c" loses b, then a, and leaves "c". When
// nothing is left to remove it stays, so "/a/../../b" gives "/../b". An empty segment counts as
// one, hence "a//../b" gives "a/b".
INSTANTIATE_TEST_SUITE_P(
    Cases, TextReducePath,
    testing::Values(PathCase{"/My Documents/./maps/a.jpg", "/My Documents/maps/a.jpg"},
                    PathCase{"/My Documents/../maps/a.jpg", "/maps/a.jpg"},
                    PathCase{"a/b/..", "a/"}, PathCase{"../../a", "../../a"},
                    PathCase{"/../a", "/../a"}, PathCase{"/a/b/", "/a/b/"}, PathCase{"", ""},
                    PathCase{"./a", "a"}, PathCase{".", ""}, PathCase{"a/.", "a/"},
                    PathCase{"a/./././b", "a/b"}, PathCase{"a/b/../../c", "c"},
                    PathCase{"/a/b/../../c", "/c"}, PathCase{"/a/../../b", "/../b"},
                    PathCase{"a/../..", ".."}, PathCase{"../a/..", "../"},
                    PathCase{"a//../b", "a/b"}, PathCase{"...", "..."},
                    PathCase{".hidden/../x", "x"}, PathCase{"a/..b/c", "a/..b/c"},
                    PathCase{"/home/u/orvik/./../maps/./x.jpg", "/home/u/maps/x.jpg"},
                    // Backslashes separate too, and each separator stays as it was.
                    PathCase{"a\\b\\..\\c", "a\\c"}, PathCase{"a/b\\..\\c", "a/c"},
                    PathCase{"a\\.\\b/c", "a\\b/c"}));

// Zero is kept for a null path; an empty path is reduced to itself and gives 1.
TEST(TextReducePath, NullPathGivesZero) { EXPECT_EQ(reducePath(nullptr), 0); }

} // namespace
