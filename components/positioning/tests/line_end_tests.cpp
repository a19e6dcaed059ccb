// Line ends: LF after any run of CRs ends a sentence, a CR without LF refuses it, and every
// capture read with CR CR LF line ends gives the records it gives as recorded.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "nmea_test_support.h"

namespace {

using nimbra::ReceiverRecord;
using nimbra_test::parseAll;

// Hands whole byte strings to parseAll and checks the records that come out. The table tries line
// ends on one GGA sentence and on a block of five modem sentences, each row running as a test of
// its own. The last test rewrites the line ends of recorded captures and compares the records with
// those of the untouched bytes.
const std::string gga4807Body = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47";

// Lines 326 to 330 of the quectel-eg25-g capture (a cellular modem).
const char* const modemLines[] = {
    "$GPGGA,191503.01,3645.876324,N,03124.670280,E,1,03,1.3,-6.7,M,32.0,M,,*49",
    "$GNGNS,191503.01,3645.876324,N,03124.670280,E,AAN,08,1.3,-6.7,32.0,,,V*42",
    "$GPVTG,300.5,T,296.9,M,1.3,N,2.3,K,A*22",
    "$GPRMC,191503.01,A,3645.876324,N,03124.670280,E,1.3,300.5,110922,3.6,E,A,V*4E",
    "$GPGSA,A,3,13,15,17,,,,,,,,,,2.9,1.3,2.6,1*22",
};

// The last sentence gets the line end too, so a good one yields all five records.
std::string modemBlock(const std::string& lineEnd) {
    std::string block;
    for (const char* line : modemLines) block += line + lineEnd;
    return block;
}

struct LineEndCase {
    const char* name;
    std::string bytes;
    size_t delivered;
};

// Found by GoogleTest through the argument's namespace; a failure then shows the row's name
// instead of its raw bytes.
void PrintTo(const LineEndCase& c, std::ostream* out) { *out << c.name; }

class LineEndTable : public testing::TestWithParam<LineEndCase> {};

TEST_P(LineEndTable, DeliversTheSentencesItEnds) {
    const LineEndCase& c = GetParam();
    const auto records = parseAll(c.bytes);
    ASSERT_EQ(records.size(), c.delivered);
    for (const ReceiverRecord& r : records) {
        EXPECT_EQ(r.kind, nimbra::receiverPositionRecord);
        EXPECT_EQ(r.flags & 6u, 6u);
    }
}

// A CR run is judged by the byte after it. In CrRunCutByTheNextSentence the first run meets "$"
// and its sentence is lost, while the second meets LF, so one of two arrives. In CrThenLfCr the LF
// has already ended the sentence and the late CR costs nothing.
const LineEndCase lineEndCases[] = {
    {"CrLf", gga4807Body + "\r\n", 1},
    {"LfAlone", gga4807Body + "\n", 1},
    {"CrCrLf", gga4807Body + "\r\r\n", 1},
    {"LongCrRunThenLf", gga4807Body + "\r\r\r\r\n", 1},
    {"CrAloneAtTheEnd", gga4807Body + "\r", 0},
    {"CrCrAloneAtTheEnd", gga4807Body + "\r\r", 0},
    {"CrRunThenOtherByte", gga4807Body + "\r\rX\n", 0},
    {"CrThenLfCr", gga4807Body + "\r\n\r", 1},
    {"CrRunCutByTheNextSentence", gga4807Body + "\r\r" + gga4807Body + "\r\r\n", 1},
    {"ModemBlockCrCrLf", modemBlock("\r\r\n"), 5},
    {"ModemBlockCrLf", modemBlock("\r\n"), 5},
    {"ModemBlockCrAlone", modemBlock("\r"), 0},
};

INSTANTIATE_TEST_SUITE_P(LineEnds, LineEndTable, testing::ValuesIn(lineEndCases),
                         [](const testing::TestParamInfo<LineEndCase>& info) {
                             // GoogleTest wants these names unique and made of letters, digits and
                             // underscores only.
                             return std::string(info.param.name);
                         });

// Every line end of the text, LF or CR LF, as CR CR LF.
std::string withDoubleCarriageReturns(const std::string& text) {
    std::string result;
    result.reserve(text.size() + text.size() / 20);
    for (size_t at = 0; at < text.size(); ++at) {
        // Dropped because the LF branch writes both CRs. A CR before anything else is kept, so a
        // sentence refused as recorded stays refused.
        if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') continue;
        if (text[at] == '\n') result += "\r\r";
        result += text[at];
    }
    return result;
}

TEST(LineEnds, EveryCaptureGivesTheSameRecordsWithCrCrLf) {
    int captures = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(ORVIK_SOURCE_DIR "/tests/data/nmea")) {
        if (entry.path().extension() != ".log") continue;
        ++captures;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string recorded{std::istreambuf_iterator<char>(in), {}};
        const std::vector<ReceiverRecord> expected = parseAll(recorded);
        const std::vector<ReceiverRecord> read = parseAll(withDoubleCarriageReturns(recorded));
        // Two empty results would match each other and prove nothing.
        EXPECT_FALSE(expected.empty()) << entry.path();
        ASSERT_EQ(read.size(), expected.size()) << entry.path();
        for (size_t i = 0; i < read.size(); ++i)
            ASSERT_EQ(std::memcmp(&read[i], &expected[i], sizeof(ReceiverRecord)), 0)
                << entry.path() << ", record " << i;
    }
    // Catches a missing or partly filled directory; adding a .log capture means raising this
    // number.
    EXPECT_EQ(captures, 27);
}

} // namespace
