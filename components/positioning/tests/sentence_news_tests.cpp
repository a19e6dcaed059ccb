// What sentences say beyond their records, for the receiver's status: satellites used, fix
// mode, speed and course, and which sentences count as a position.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "byte_source.h"
#include "nmea_sentence.h"
#include "sentence_parser.h"

namespace {

using nimbra::SentenceNews;
using orvik_test::nmeaSentence;

// Runs sentences through a real SentenceParser and checks the news it holds after each. In the
// table test a fixed GGA goes first and the case's own sentence second, and only the news of the
// second is compared. Values that were not told have their own marks: -1 for satellites and HDOP,
// 0 for the fix dimension, and a false flag for speed and course. The HDOP has a test of its own,
// where each sentence goes to a fresh parser.
struct NewsCase {
    const char* name;
    std::string bytes; // one sentence
    int result;
    bool position;
    int satellitesUsed;
    int fixDimension;
    bool motion;
    bool speedGiven;
    double speedKnots;
    bool courseGiven;
    double courseDegrees;
};

// googletest finds this by the argument's type and uses it to show a case; without it a failure
// would print the struct as raw bytes.
void PrintTo(const NewsCase& c, std::ostream* out) { *out << c.name; }

class SentenceNewsTable : public testing::TestWithParam<NewsCase> {};

TEST_P(SentenceNewsTable, TellsWhatTheSentenceSaid) {
    const NewsCase& c = GetParam();
    // A fix first, so that sentences that repeat the working record have one to repeat.
    const std::string bytes =
        nmeaSentence("GPGGA,123519,4807.038,N,01131.000,E,1,05,0.9,545.4,M,46.9,M,,") + c.bytes;
    nimbra::MemoryByteSource source(bytes.data(), static_cast<long>(bytes.size()));
    nimbra::SentenceParser parser;
    // This first GGA tells of 5 satellites, a number no case expects, so a count left over from it
    // would show up as a failure below.
    ASSERT_EQ(parser.parseSentence(source), nimbra::sentenceDelivered);
    // Some cases expect a refusal here. The news is still read after one, because a refused
    // sentence must leave it empty rather than as the first GGA set it.
    ASSERT_EQ(parser.parseSentence(source), c.result);
    const SentenceNews& news = parser.news();
    EXPECT_EQ(news.position, c.position);
    EXPECT_EQ(news.satellitesUsed, c.satellitesUsed);
    EXPECT_EQ(news.fixDimension, c.fixDimension);
    EXPECT_EQ(news.motion, c.motion);
    EXPECT_EQ(news.speedGiven, c.speedGiven);
    EXPECT_EQ(news.courseGiven, c.courseGiven);
    // The speed and course in a case are mere fillers when their flag is false, so they are
    // compared only when the sentence gave them.
    if (c.speedGiven) {
        EXPECT_DOUBLE_EQ(news.speedKnots, c.speedKnots);
    }
    if (c.courseGiven) {
        EXPECT_DOUBLE_EQ(news.courseDegrees, c.courseDegrees);
    }
}

// The rows are filled by position, so a field added anywhere but at the end of NewsCase shifts the
// values of every row. Several rows differ in one detail: a speed of 0.0 is given while an empty
// course is not, and "1.2x" and "-5" are both turned down although the sentence still counts as
// motion. GSA modes 2 and 3 come out as the dimension, and mode 1, no fix, as 0. The names become
// part of the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Sentences, SentenceNewsTable,
    testing::Values(
        NewsCase{"ggaFix",
                 nmeaSentence("GNGGA,123520,4807.038,N,01131.000,E,1,12,0.9,545.4,M,46.9,M,,"),
                 nimbra::sentenceDelivered, true, 12, 0, false, false, 0, false, 0},
        NewsCase{"ggaWithoutFixTellsNothing",
                 nmeaSentence("GPGGA,123520,4807.038,N,01131.000,E,0,03,,,,,,,"),
                 nimbra::sentenceRefused, false, -1, 0, false, false, 0, false, 0},
        NewsCase{"ggaWithoutSatelliteCount",
                 nmeaSentence("GPGGA,123520,4807.038,N,01131.000,E,1,,0.9,545.4,M,46.9,M,,"),
                 nimbra::sentenceDelivered, true, -1, 0, false, false, 0, false, 0},
        NewsCase{"rmcSpeedAndCourse",
                 nmeaSentence("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W"),
                 nimbra::sentenceDelivered, true, -1, 0, true, true, 22.4, true, 84.4},
        NewsCase{"rmcWithEmptyCourse",
                 nmeaSentence("GPRMC,123519,A,4807.038,N,01131.000,E,0.0,,230394,,"),
                 nimbra::sentenceDelivered, true, -1, 0, true, true, 0.0, false, 0},
        NewsCase{"rmcWithGarbledSpeed",
                 nmeaSentence("GPRMC,123519,A,4807.038,N,01131.000,E,1.2x,-5,230394,,"),
                 nimbra::sentenceDelivered, true, -1, 0, true, false, 0, false, 0},
        NewsCase{"rmcVoidTellsNothing",
                 nmeaSentence("GPRMC,123519,V,4807.038,N,01131.000,E,022.4,084.4,230394,,"),
                 nimbra::sentenceRefused, false, -1, 0, false, false, 0, false, 0},
        NewsCase{"gsa3d", nmeaSentence("GNGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1,1"),
                 nimbra::sentenceDelivered, false, -1, 3, false, false, 0, false, 0},
        NewsCase{"gsa2d", nmeaSentence("GPGSA,A,2,04,05,09,,,,,,,,,,2.5,1.3,2.1"),
                 nimbra::sentenceDelivered, false, -1, 2, false, false, 0, false, 0},
        NewsCase{"gsaNoFixSaysNoMode", nmeaSentence("GPGSA,A,1,,,,,,,,,,,,,,,"),
                 nimbra::sentenceDelivered, false, -1, 0, false, false, 0, false, 0},
        // Delivered as before (sentences the records do not take are not checked), but its
        // fix mode is not believed.
        NewsCase{"gsaWithABadChecksum", "$GPGSA,A,3,04,05,,,,,,,,,,,2.5,1.3,2.1*00\r\n",
                 nimbra::sentenceDelivered, false, -1, 0, false, false, 0, false, 0},
        // Repeats the working record, which holds a position, but is none itself.
        NewsCase{"otherSentenceIsNoPosition", nmeaSentence("GPVTG,084.4,T,,M,022.4,N,041.5,K"),
                 nimbra::sentenceDelivered, false, -1, 0, false, false, 0, false, 0},
        NewsCase{"gsvIsNoPosition", nmeaSentence("GPGSV,1,1,02,01,40,083,46,02,17,308,41"),
                 nimbra::sentenceDelivered, false, -1, 0, false, false, 0, false, 0}),
    [](const testing::TestParamInfo<NewsCase>& info) { return std::string(info.param.name); });

} // namespace

namespace {

// The HDOP is a GGA's, and only a number there is one.
TEST(SentenceNews, TheHdopOfAGga) {
    // A number has to fill the whole field: "0.9x" gives -1 and not 0.9, and the negative "-1.5"
    // becomes the plain -1 for none. The RMC row has no such field at all.
    const struct {
        const char* sentence;
        double hdop;
    } cases[] = {
        {"GPGGA,123520,4807.038,N,01131.000,E,1,12,0.9,545.4,M,46.9,M,,", 0.9},
        {"GPGGA,123520,4807.038,N,01131.000,E,1,12,12.25,545.4,M,46.9,M,,", 12.25},
        {"GPGGA,123520,4807.038,N,01131.000,E,1,12,,545.4,M,46.9,M,,", -1},
        {"GPGGA,123520,4807.038,N,01131.000,E,1,12,0.9x,545.4,M,46.9,M,,", -1},
        {"GPGGA,123520,4807.038,N,01131.000,E,1,12,-1.5,545.4,M,46.9,M,,", -1},
        {"GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W", -1},
    };
    for (const auto& c : cases) {
        // Puts the sentence into any failure message, as the line number alone would not tell
        // which row failed.
        SCOPED_TRACE(c.sentence);
        const std::string bytes = nmeaSentence(c.sentence);
        nimbra::MemoryByteSource source(bytes.data(), static_cast<long>(bytes.size()));
        // A new parser for each row, so that an HDOP from an earlier row cannot stand in for one
        // this row lacks.
        nimbra::SentenceParser parser;
        // Every row must be delivered, including those with an unusable HDOP: a bad value there
        // costs the HDOP and not the position.
        ASSERT_EQ(parser.parseSentence(source), nimbra::sentenceDelivered);
        EXPECT_DOUBLE_EQ(parser.news().hdop, c.hdop);
    }
}

} // namespace
