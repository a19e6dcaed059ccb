// nmea-decode's JSON lines and its handling of standard input and "#" lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Runs nmea-decode with given text on standard input and checks what it prints and how it ends.
// The text goes through a temporary file that the shell redirects into the program, and the output
// is collected until the pipe closes. The status is the wait status from pclose, 0 for a normal
// end with code 0, and stays -1 if the program was not started.
struct DecodeRun {
    std::string output;
    int status;
};

DecodeRun decode(const std::string& input, const std::string& options) {
    // mkstemp writes the real name over the X's, so this has to be a writable array; the command
    // and unlink use it afterwards.
    char pattern[] = "/tmp/nmea-decode-input-XXXXXX";
    const int descriptor = mkstemp(pattern);
    DecodeRun run{"", -1};
    if (descriptor < 0) return run;
    if (write(descriptor, input.data(), input.size()) != static_cast<ssize_t>(input.size()))
        return run;
    close(descriptor);
    const std::string command =
        std::string("'") + NMEA_DECODE + "' " + options + " < '" + pattern + "'";
    std::FILE* pipe = popen(command.c_str(), "r");
    char block[4096];
    size_t count;
    while (pipe && (count = std::fread(block, 1, sizeof block, pipe)) > 0)
        run.output.append(block, count);
    run.status = pipe ? pclose(pipe) : -1;
    unlink(pattern);
    return run;
}

const std::string rmc = "$GPRMC,123519.5,A,0130.00,S,01131.000,E,022.4,084.4,230305,003.1,W*56\r\n";
const std::string gsv = "$GPGSV,2,1,08,01,40,083,40,02,17,308,42,12,07,344,,14,22,228,38*70\r\n";

TEST(DecodeOutput, OneJsonLinePerRecord) {
    const DecodeRun run = decode(rmc + gsv, "");
    EXPECT_EQ(run.status, 0);
    // 0130.00,S is 1.5 degrees, and 1.5 * 2^54 = 27021597764222976, positive because world y grows
    // southward. 23 March 2005 is a Wednesday, 3 when Sunday is 0. The mean ratio is (40 + 42 + 0
    // + 38) / 4 = 30, with the empty field as 0. The satellite record repeats the coordinates of
    // the position before it.
    EXPECT_EQ(run.output,
              "{\"kind\":1,\"flags\":7,\"year\":2005,\"month\":3,\"dayOfWeek\":3,\"day\":23,"
              "\"hour\":12,\"minute\":35,\"second\":19,\"millisecond\":500,"
              "\"latitudeWorld\":27021597764222976,\"longitudeWorld\":207465822834200849,"
              "\"latitude\":-1.5000000000,\"longitude\":11.5166666667,\"altitudeMm\":0}\n"
              "{\"kind\":0,\"flags\":96,\"satellites\":8,\"meanRatio\":30,"
              "\"latitudeWorld\":27021597764222976,\"longitudeWorld\":207465822834200849,"
              "\"latitude\":-1.5000000000,\"longitude\":11.5166666667,\"altitudeMm\":0}\n");
}

TEST(DecodeOutput, CommentLinesAreSkippedOnlyWhenAsked) {
    // A "#" line glued before a sentence hides it when skipped, and breaks nothing else.
    const std::string input = "# header $GPRMC,x\n" + rmc + "#" + gsv + gsv;
    // Index 1 is just behind the opening brace, so the first record is the position.
    EXPECT_EQ(decode(input, "--skip-comments").output.find("\"kind\":1"), 1u);
    const std::string skipped = decode(input, "--skip-comments").output;
    const std::string kept = decode(input, "").output;
    // Skipping leaves the RMC and the last GSV; without it the GSV behind the "#" counts as well.
    // The header's "$GPRMC,x" gives no record either way.
    EXPECT_EQ(std::count(skipped.begin(), skipped.end(), '\n'), 2);
    EXPECT_EQ(std::count(kept.begin(), kept.end(), '\n'), 3);
}

TEST(DecodeOutput, EmptyInputEndsWithZeroAndBadOptionsDoNot) {
    const DecodeRun empty = decode("", "");
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.output, "");
    EXPECT_NE(decode("", "--no-such-option").status, 0);
}

} // namespace
