// Every capture through nmea-decode: each position the other decoder found comes out, in
// its order, but for the few that the rules listed below refuse; and no position comes out
// that no sentence of the capture carries.
#include <gtest/gtest.h>

#include <cmath>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "carried_positions.h"

namespace {

// Runs nmea-decode on each listed capture and checks its position records against two sources. The
// capture's .positions file tells what has to come out and in which order; carriedPositions,
// reading the same .log on its own, tells what may come out at all. Expected positions that are
// missing have to match the capture's entries in refusedPositions. Both comparisons go through
// near, with this tolerance in degrees, about a centimetre of latitude.
constexpr double tolerance = 1e-7;

const std::string dataDirectory = ORVIK_SOURCE_DIR "/tests/data/nmea/";

// The test pairs these entries with the missing positions by index, so entries of one capture have
// to stand in the order of its .positions file, and a position that goes missing twice needs two
// entries. No check reads the rule; it is there for the maintainer.
struct RefusedPosition {
    const char* capture;
    DegreePosition position;
    const char* rule;
};

// Positions the other decoder took from sentences this decoder does not read or refuses.
const RefusedPosition refusedPositions[] = {
    {"ericsson-gru04-02-70sec",
     {41.193250000, -111.942661667},
     "proprietary $PERC sentence (P talkers are not read)"},
    {"ericsson-gru04-02-70sec",
     {41.193250000, -111.942661667},
     "proprietary $PERC sentence (P talkers are not read)"},
    {"mtk-3301", {52.21631655, 6.8849651}, "GGA of fix quality 0, RMC of status V"},
    {"tr737A+", {44.06863, -121.314346667}, "GGA of fix quality 0, RMC of status V"},
};

const char* const captures[] = {
    "GPSmap-76S",
    "bt-q818",
    "bu353s4",
    "bundg_zeus_9",
    "cat-ms352",
    "eXplorist110",
    "ericsson-gru04-02-70sec",
    "et-332",
    "firefly-II",
    "garmin25lp",
    "garmin48",
    "gp-320fw-2019-04-07-coldboot",
    "hemi",
    "holux-gm-210",
    "hp58534a",
    "isync",
    "meinberg-gps164",
    "mt3339",
    "mtk-3301",
    "quectel-eg25-g",
    "telit-he910",
    "tn200",
    "tr737A+",
    "ublox-8",
    "ublox-f9p-hpnmea",
    "ublox-neo-m9n-nmea",
    "unicore-um621",
};

bool near(const DegreePosition& a, const DegreePosition& b) {
    return std::fabs(a.latitude - b.latitude) <= tolerance &&
           std::fabs(a.longitude - b.longitude) <= tolerance;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The file holds pairs of numbers parted by white space, latitude first. Reading stops at the end
// or at the first text that is not a number.
std::vector<DegreePosition> expectedPositions(const std::string& capture) {
    std::vector<DegreePosition> result;
    std::istringstream in(readFile(dataDirectory + capture + ".positions"));
    DegreePosition position;
    while (in >> position.latitude >> position.longitude) result.push_back(position);
    return result;
}

// Fix positions of the decoder's JSON lines: position records with both coordinates.
std::vector<DegreePosition> decodedPositions(const std::string& capture, int* lines) {
    // The quotes keep the shell from interpreting characters in the paths.
    const std::string command =
        std::string("'") + NMEA_DECODE + "' --skip-comments '" + dataDirectory + capture + ".log'";
    std::FILE* pipe = popen(command.c_str(), "r");
    std::vector<DegreePosition> result;
    *lines = 0;
    if (!pipe) return result;
    char line[1024];
    // A record line is a fixed set of numeric fields and fits the buffer, so one fgets takes one
    // whole record and the line count is right.
    while (std::fgets(line, sizeof line, pipe)) {
        ++*lines;
        int kind = -1;
        unsigned flags = 0;
        DegreePosition position{};
        // The closing quote and colon belong to the search text; without them the search would
        // stop at latitudeWorld, which comes earlier in the line.
        const char* latitude = std::strstr(line, "\"latitude\":");
        const char* longitude = std::strstr(line, "\"longitude\":");
        if (std::sscanf(line, "{\"kind\":%d,\"flags\":%u", &kind, &flags) != 2 || !latitude ||
            !longitude) {
            ADD_FAILURE() << "not a record line: " << line;
            continue;
        }
        // 11 and 12 are the lengths of the two keys with their quotes and colon. atof stops at the
        // comma behind the number.
        position.latitude = std::atof(latitude + 11);
        position.longitude = std::atof(longitude + 12);
        // Both bits of the mask have to be set: flags 7 passes, while 3 or 5 has just one of them
        // and is left out.
        if (kind == 1 && (flags & 6) == 6) result.push_back(position);
    }
    EXPECT_EQ(pclose(pipe), 0) << "nmea-decode did not end with 0";
    return result;
}

class CaptureTest : public testing::TestWithParam<const char*> {};

TEST_P(CaptureTest, YieldsTheExpectedPositionsInOrderAndNoOther) {
    const std::string capture = GetParam();
    int lines = 0;
    const std::vector<DegreePosition> decoded = decodedPositions(capture, &lines);
    const std::vector<DegreePosition> expected = expectedPositions(capture);

    std::vector<DegreePosition> missing;
    size_t at = 0;
    // The search resumes at the last match, not behind it, so one decoded position can answer
    // several equal expected ones in a row. A missing position leaves the index alone. With A, B,
    // C decoded and A, A, C, B expected, only B is missing, because it comes too late.
    for (const DegreePosition& position : expected) {
        size_t found = at;
        while (found < decoded.size() && !near(decoded[found], position)) ++found;
        if (found == decoded.size()) {
            missing.push_back(position);
        } else {
            at = found;
        }
    }
    std::vector<DegreePosition> refused;
    for (const RefusedPosition& entry : refusedPositions)
        if (capture == entry.capture) refused.push_back(entry.position);
    // This has to end the test on a difference, since the loop below indexes both lists with one
    // counter.
    ASSERT_EQ(missing.size(), refused.size()) << capture;
    for (size_t i = 0; i < missing.size(); ++i)
        EXPECT_TRUE(near(missing[i], refused[i]))
            << capture << ": missing " << missing[i].latitude << " " << missing[i].longitude;

    const std::vector<DegreePosition> carried =
        carriedPositions(readFile(dataDirectory + capture + ".log"));
    for (const DegreePosition& position : decoded) {
        bool isCarried = false;
        for (const DegreePosition& candidate : carried)
            isCarried = isCarried || near(position, candidate);
        EXPECT_TRUE(isCarried) << capture << ": invented " << position.latitude << " "
                               << position.longitude;
    }
}

INSTANTIATE_TEST_SUITE_P(Captures, CaptureTest, testing::ValuesIn(captures),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name;
                             // GoogleTest accepts only letters, digits and underscores here, so
                             // "tr737A+" becomes "tr737A_". Names that differ only in other
                             // characters would collide.
                             for (const char* c = info.param; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

// A capture without a fix delivers records but never a fix position.
TEST(CaptureDecode, NoFixCaptureGivesRecordsButNoPosition) {
    int lines = 0;
    // The line count includes records without a position, which tells a capture without a fix from
    // a decoder that printed nothing.
    EXPECT_TRUE(decodedPositions("tn200", &lines).empty());
    EXPECT_GT(lines, 0);
}

} // namespace
