// Sentences to receiver records: a table of sentences, RMC date and time, GGA time, GSV means.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>

#include "nmea_test_support.h"

namespace {

using nimbra::ReceiverRecord;
using nimbra_test::parseAll;
using nimbra_test::sentence;

// Parses whole byte streams into receiver records and checks how many are delivered and what they
// hold. Each stream goes through parseAll, which uses one parser until the source ends, so a
// record can keep values from the sentences before it. Refused sentences leave no record, and
// sentences of other types deliver the working record again. The table covers framing, checksums,
// talkers and refusals, and the single tests after it cover times, satellite means and what stays
// in the record. Angles are in units of 2^54 to the degree, positive to the south and east.
constexpr std::int64_t oneAndHalfDegrees = 27021597764222976;   // 0130.00
constexpr std::int64_t latitude4916_45 = 887644474555966845;    // 4916.45
// 48 degrees and 7 minutes make 866792808281241463. The three fraction digits add 38 *
// 300239975158, the unit for a thousandth of a minute cut to a whole number.
constexpr std::int64_t latitude4807_038 = 866804217400297467;   // 4807.038
constexpr std::int64_t longitude01131_000 = 207465822834200849; // 01131.000

// Must stay above sentenceCases: objects in one source file are initialized in order, and that
// table builds its strings from this one.
const std::string gga4807 =
    sentence("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");

// An expectation left out is not checked, so a row may stop after the last value it cares about.
// The columns are name, bytes, records delivered, kind, flags, latitude, longitude and altitude.
struct SentenceCase {
    const char* name;
    std::string bytes;
    int delivered; // records delivered
    // What the last delivered record holds, when given.
    std::optional<int> kind = std::nullopt;
    // The rows show the bits: time 1, latitude 2, longitude 4, altitude 8. A full GGA has 15, a
    // GLL with time 7, a GLL without time 6, and a satellite record 0x60.
    std::optional<unsigned> flags = std::nullopt;
    std::optional<std::int64_t> latitude = std::nullopt;
    std::optional<std::int64_t> longitude = std::nullopt;
    std::optional<std::int64_t> altitude = std::nullopt;
};

void PrintTo(const SentenceCase& c, std::ostream* out) { *out << c.name; }

class SentenceTable : public testing::TestWithParam<SentenceCase> {};

TEST_P(SentenceTable, DeliversTheRecords) {
    const SentenceCase& c = GetParam();
    const auto records = parseAll(c.bytes);
    // Has to be an ASSERT: after a wrong count the last record would not be the one the row
    // describes.
    ASSERT_EQ(static_cast<int>(records.size()), c.delivered);
    // Rows that expect a refusal end here, since back() on an empty vector is undefined.
    if (records.empty()) return;
    const ReceiverRecord& r = records.back();
    if (c.kind) {
        EXPECT_EQ(r.kind, *c.kind);
    }
    if (c.flags) {
        EXPECT_EQ(r.flags, *c.flags);
    }
    if (c.latitude) {
        EXPECT_EQ(r.latitude, *c.latitude);
    }
    if (c.longitude) {
        EXPECT_EQ(r.longitude, *c.longitude);
    }
    if (c.altitude) {
        EXPECT_EQ(r.altitude, *c.altitude);
    }
}

// Checksums differ by type: GGA and GLL may come without one, RMC may not, and a wrong one refuses
// all three. An unknown hemisphere zeroes the latitude but keeps its flag, so HemisphereXZeroes
// still has 15. A dollar sign inside a sentence starts a new one, and the sentence it cuts is
// lost. PXGLL is treated as another type: it repeats the GGA's record, hence two records and the
// old latitude. The garbage string needs its explicit length because it contains NUL bytes.
const SentenceCase sentenceCases[] = {
    {"GgaSouth", sentence("GPGGA,000000,0130.00,S,00000.00,E,1,05,1.0,0,M,,M,,"), 1, 1, 15,
     oneAndHalfDegrees, 0, 0},
    {"GgaNorthNegates", sentence("GPGGA,000000,0130.00,N,00000.00,E,1,05,1.0,0,M,,M,,"), 1, 1, 15,
     -oneAndHalfDegrees},
    {"FractionDigits", sentence("GPGGA,,4916.45,S,,,1,,,,M,,M,,"), 1, 1, 2, latitude4916_45},
    {"FixWithAllFieldsHasFlags15", gga4807, 1, 1, 15, -latitude4807_038, longitude01131_000,
     545400},
    {"HemisphereXZeroes", sentence("GPGGA,123519,4807.038,X,01131.000,E,1,08,0.9,545.4,M,,M,,"), 1,
     1, 15, 0, longitude01131_000},
    {"EmptyHemisphereStaysPositive",
     sentence("GPGGA,123519,4807.038,,01131.000,,1,08,0.9,545.4,M,,M,,"), 1, 1, 15,
     latitude4807_038, longitude01131_000},
    {"GgaQualityZeroRefused",
     sentence("GPGGA,123519,4807.038,N,01131.000,E,0,08,0.9,545.4,M,46.9,M,,"), 0},
    {"GgaQualityTwoCharactersRefused",
     sentence("GPGGA,123519,4807.038,N,01131.000,E,11,08,0.9,545.4,M,46.9,M,,"), 0},
    {"GgaWithoutChecksumAccepted",
     "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,\r\n", 1, 1, 15},
    {"GgaWrongChecksumRefused",
     "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*00\r\n", 0},
    {"GgaWithStation",
     sentence("GPGGA,123519,4807.038,N,01131.000,E,2,08,0.9,545.4,M,46.9,M,3.0,0120"), 1, 1, 15},
    {"GllWithoutChecksumAccepted", "$GPGLL,4916.45,N,12311.12,W,225444,A\r\n", 1, 1, 7,
     -latitude4916_45},
    {"GllWithMode", sentence("GPGLL,4916.45,S,12311.12,W,225444,A,A"), 1, 1, 7, latitude4916_45},
    {"GllStatusVoidRefused", sentence("GPGLL,4916.45,N,12311.12,W,225444,V,N"), 0},
    {"GllOldFormWithoutTime", sentence("GPGLL,4916.45,N,12311.12,W"), 1, 1, 6},
    {"RmcWithoutChecksumRefused",
     "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W\r\n", 0},
    {"RmcStatusVoidRefused",
     sentence("GPRMC,123519,V,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W"), 0},
    {"RmcWithVariation",
     sentence("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W"), 1, 1, 7,
     -latitude4807_038, longitude01131_000},
    {"RmcEmptyVariation", sentence("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,,"), 1,
     1, 7, -latitude4807_038},
    {"RmcEmptyVariationAndMode",
     sentence("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,,,A"), 1, 1, 7,
     -latitude4807_038},
    {"RmcNavigationalStatusOfNewerReceivers",
     sentence("GNRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,,,A,V"), 1, 1, 7,
     -latitude4807_038},
    {"GsvIsSatelliteRecord",
     sentence("GPGSV,2,1,08,01,40,083,40,02,17,308,42,12,07,344,,14,22,228,38"), 1, 0, 0x60},
    {"VtgRepeatsTheRecordBeforeIt",
     gga4807 + sentence("GPVTG,054.7,T,034.4,M,005.5,N,010.2,K") + gga4807, 3, 1, 15},
    {"LoneCarriageReturnDeliversNothing",
     "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r", 0},
    {"LineFeedAloneEndsASentence",
     "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\n", 1, 1, 15},
    {"CutSentenceCostsOnlyItself", "$GPGGA,0301" + sentence("GPGLL,4916.45,N,12311.12,W,225444,A"),
     1, 1, 7, -latitude4916_45},
    {"DoubleDollar", "$" + sentence("GNRMC,123519,A,4807.038,N,01131.000,E,1,2,230394,,,A"), 1, 1,
     7},
    {"StrayByteBeforeDollar",
     "r" + sentence("GNRMC,123519,A,4807.038,N,01131.000,E,1,2,230394,,,A"), 1, 1, 7},
    {"GluedAfterChecksum",
     "$GPGLL,4916.45,N,12311.12,W,225444,A*31" + sentence("GPGLL,4807.038,N,01131.000,E,225444,A"),
     1, 1, 7, -latitude4807_038},
    {"TruncatedChecksumRefusedNextKept", "$GPGSV,1,1,01,01,40,083,40*7\r\n" + gga4807, 1, 1, 15},
    {"GnTalker", sentence("GNGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"), 1, 1,
     15},
    {"BeidouTalker", sentence("BDGLL,4916.45,N,12311.12,W,225444,A,A"), 1, 1, 7},
    {"SounderTalker", sentence("ECGLL,4916.45,N,12311.12,W,225444,A,A"), 1, 1, 7},
    {"ProprietaryIsNotRead", gga4807 + sentence("PXGLL,4916.45,N,12311.12,W,225444,A,A"), 2, 1, 15,
     -latitude4807_038},
    {"RefusedSentenceLeavesTheRecord",
     gga4807 + "$GPGLL,4916.45,N,12311.12,W,225444,A*00\r\n" +
         sentence("GPVTG,054.7,T,034.4,M,005.5,N,010.2,K"),
     2, 1, 15, -latitude4807_038},
    {"OverlongFieldRefused",
     sentence("GPGGA,123519,4807.038" + std::string(90, '0') +
              ",N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"),
     0},
    {"GarbageWithoutDollarSkipped", std::string("+ 6: 28 (.....)\r\n\0\0\xff", 21) + gga4807, 1, 1,
     15},
    {"NegativeAltitude", sentence("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,-12.25,M,46.9,M,,"),
     1, 1, 15, std::nullopt, std::nullopt, -12250},
};

// GoogleTest accepts only letters, digits and underscores in these names, and they must be unique
// within the table.
INSTANTIATE_TEST_SUITE_P(Sentences, SentenceTable, testing::ValuesIn(sentenceCases),
                         [](const testing::TestParamInfo<SentenceCase>& info) {
                             return std::string(info.param.name);
                         });

// Two-digit years all fall in the 2000s: 05 gives 2005 and 94 gives 2094, not 1994.
TEST(SentenceParser, RmcDateAndTimeMakeOneCalendarTime) {
    struct {
        const char* date;
        int year;
    } cases[] = {{"230305", 2005}, {"230394", 2094}};
    for (const auto& c : cases) {
        const auto records =
            parseAll(sentence(std::string("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,") +
                              c.date + ",003.1,W"));
        ASSERT_EQ(records.size(), 1u) << c.date;
        const CalendarTime& t = records[0].time;
        EXPECT_EQ(t.year, c.year);
        EXPECT_EQ(t.month, 3);
        EXPECT_EQ(t.day, 23);
        EXPECT_EQ(t.hour, 12);
        EXPECT_EQ(t.minute, 35);
        EXPECT_EQ(t.second, 19);
        EXPECT_EQ(records[0].flags & nimbra::receiverHasTime, nimbra::receiverHasTime);
    }
}

TEST(SentenceParser, RmcDateWithoutTimeIsMidnight) {
    const auto records = parseAll(sentence("GPRMC,,A,4807.038,N,01131.000,E,022.4,084.4,230305,,"));
    ASSERT_EQ(records.size(), 1u);
    // 7 includes the time bit: the date alone is enough to set it, so the flag does not prove that
    // a time of day was sent.
    EXPECT_EQ(records[0].flags, 7u);
    EXPECT_EQ(records[0].time.year, 2005);
    EXPECT_EQ(records[0].time.day, 23);
    EXPECT_EQ(records[0].time.hour, 0);
}

TEST(SentenceParser, GgaTimeIsTheTimeOfDayWithItsFraction) {
    const auto records =
        parseAll(sentence("GPGGA,235959.250,4807.038,N,01131.000,E,1,08,0.9,545.4,M,,M,,"));
    ASSERT_EQ(records.size(), 1u);
    const CalendarTime& t = records[0].time;
    EXPECT_EQ(t.hour, 23);
    EXPECT_EQ(t.minute, 59);
    EXPECT_EQ(t.second, 59);
    // The fraction .250 arrives in the record as 250 milliseconds.
    EXPECT_EQ(t.millisecond, 250);
}

// The mean divides by the satellites listed in this sentence, those without a ratio included: (40
// + 42 + 0 + 38) / 4 = 30, although 8 are in view. The signal identifier at the end must not count
// as a fourth satellite, or the second case would give 30 instead of 40. A sentence with no
// satellites gives 0 and must not divide by zero. The garbled ratios add up to 2999999997, more
// than a signed 32-bit sum can hold.
TEST(SentenceParser, GsvMeanCountsSatellitesWithoutRatio) {
    struct {
        const char* body;
        int inView;
        int mean;
    } cases[] = {
        {"GPGSV,2,1,08,01,40,083,40,02,17,308,42,12,07,344,,14,22,228,38", 8, 30},
        {"GAGSV,1,1,03,01,40,083,40,02,17,308,42,12,07,344,38,7", 3, 40}, // signal identifier
        {"GPGSV,1,1,01,01,40,083,5", 1, 5},
        {"GPGSV,3,3,00", 0, 0},
        {"GLGSV,1,1,02,65,40,083,,66,17,308,", 2, 0},
        // Garbled ratios whose sum passes 32 bits.
        {"GPGSV,1,1,03,01,40,083,999999999,02,17,308,999999999,03,10,100,999999999", 3, 999999999},
    };
    for (const auto& c : cases) {
        const auto records = parseAll(sentence(c.body));
        ASSERT_EQ(records.size(), 1u) << c.body;
        EXPECT_EQ(records[0].kind, nimbra::receiverSatelliteRecord);
        EXPECT_EQ(records[0].flags, 0x60u);
        EXPECT_EQ(records[0].satellites.inView, c.inView) << c.body;
        EXPECT_EQ(records[0].satellites.meanRatio, c.mean) << c.body;
    }
}

// The flags describe the latest sentence, not the whole record, so a value whose flag is missing
// may be left from an earlier one. Here bit 8 is gone while the altitude still reads 545400.
TEST(SentenceParser, FieldsOfEarlierSentencesStayInTheRecord) {
    // GLL carries no altitude: the one GGA left stays, its flag does not.
    const auto records = parseAll(gga4807 + sentence("GPGLL,4916.45,N,12311.12,W,225444,A,A"));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].altitude, 545400);
    EXPECT_EQ(records[1].flags, 7u);
    EXPECT_EQ(records[1].latitude, -latitude4916_45);
}

// With no fix to repeat, the GSA still delivers a record, all zeros. Its kind is then 0, the same
// number as a satellite record's, so the flags are what tells the two apart.
TEST(SentenceParser, OtherSentenceBeforeAnyFixDeliversTheZeroRecord) {
    const auto records = parseAll(sentence("GPGSA,A,3,17,28,,,,,,,,,,,1.8,1.1,1.5"));
    ASSERT_EQ(records.size(), 1u);
    const ReceiverRecord zero{};
    // Compares all the bytes, so a field added to the record later is covered as well.
    EXPECT_EQ(std::memcmp(&records[0], &zero, sizeof zero), 0);
}

} // namespace
