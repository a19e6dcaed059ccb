// The automatic baud rate's sign of a right rate: one whole sentence whose checksum holds.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "nmea_sentence.h"
#include "nmea_sniffer.h"

namespace {

// Runs byte streams through the sniffer and checks whether it reports a whole sentence with a
// matching checksum. Each case goes through two fresh sniffers, once in a single call and once
// byte by byte, so the state kept between calls has to carry a sentence across any split.
struct SniffCase {
    const char* name;
    std::string bytes;
    bool seen;
};

void PrintTo(const SniffCase& c, std::ostream* out) { *out << c.name; }

class SnifferTable : public testing::TestWithParam<SniffCase> {};

TEST_P(SnifferTable, SeesOnlyAWholeGoodSentence) {
    const SniffCase& c = GetParam();
    nimbra::NmeaSniffer whole;
    EXPECT_EQ(whole.feed(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                         static_cast<int>(c.bytes.size())),
              c.seen);
    // Byte by byte, as a slow line hands them over, the answer is the same.
    nimbra::NmeaSniffer single;
    bool seen = false;
    // Only the answer to the last byte is kept; the cases expected to succeed all end with the
    // line feed that completes their sentence.
    for (char b : c.bytes) seen = single.feed(reinterpret_cast<const unsigned char*>(&b), 1);
    EXPECT_EQ(seen, c.seen);
}

const std::string good =
    orvik_test::nmeaSentence("GPRMC,123519,A,4807.038,N,01131.000,E,,,230394,,");

std::string highBits(std::string text) {
    for (char& c : text) c = static_cast<char>(static_cast<unsigned char>(c) | 0x80u);
    return text;
}

// In afterGarbage a new dollar sign must abandon the false start "$G*". The body "a" is its own
// checksum, 0x61, and a bare line feed ends it. The control character is counted in its checksum,
// so a mismatch cannot be what refuses that case.
INSTANTIATE_TEST_SUITE_P(
    Bytes, SnifferTable,
    testing::Values(SniffCase{"goodSentence", good, true},
                    SniffCase{"afterGarbage", "\x81\xfe$G*" + good, true},
                    SniffCase{"wrongChecksum", "$GPGGA,1*00\r\n", false},
                    SniffCase{"noChecksum", "$GPGGA,123519,,,,,0,,,,,,,,\r\n", false},
                    SniffCase{"noLineEnd", good.substr(0, good.size() - 2), false},
                    SniffCase{"lowercaseHex", "$a*61\n", true},
                    SniffCase{"controlCharacterInside",
                              "$G\x01PGGA*" + orvik_test::nmeaChecksum("G\x01PGGA") + "\r\n",
                              false},
                    SniffCase{"wrongRate", highBits(good + good), false},
                    SniffCase{"endlessBody", "$" + std::string(500, 'A') + "*41\r\n", false}),
    [](const testing::TestParamInfo<SniffCase>& info) { return std::string(info.param.name); });

} // namespace
