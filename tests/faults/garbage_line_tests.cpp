// Garbage between valid sentences on a real pseudo-terminal into the real Nimbra: nothing
// crashes, every valid sentence around the garbage still arrives, in order and with the
// fields it carries, and nothing broken arrives as a position.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "byte_source.h"
#include "receiver_line.h"
#include "sentence_parser.h"

namespace faults {
namespace {

constexpr int validCount = 24;
constexpr int firstValidSecond = 10 * 3600;  // 10:00:00
constexpr int firstBrokenSecond = 14 * 3600; // 14:00:00: must never arrive

std::string clock(int second, const char* fraction = "") {
    char text[16];
    std::snprintf(text, sizeof text, "%02d%02d%02d%s", second / 3600, second / 60 % 60, second % 60,
                  fraction);
    return text;
}

// The body of a position sentence whose fix time is the second; GGA, RMC and GLL under
// several talkers in turn, with coordinates that change with the index.
std::string positionBody(int index, int second) {
    char latitude[16], longitude[16];
    std::snprintf(latitude, sizeof latitude, "4807.%03d", 100 + index * 7 % 900);
    std::snprintf(longitude, sizeof longitude, "01131.%03d", 200 + index * 13 % 800);
    const std::string lat = latitude, lon = longitude;
    switch (index % 4) {
    case 0:
        return "GPGGA," + clock(second) + "," + lat + ",N," + lon + ",E,1,08,0.9,545.4,M,46.9,M,,";
    case 1:
        return "GNRMC," + clock(second, ".00") + ",A," + lat + ",N," + lon +
               ",E,0.02,,181226,,,A,V";
    case 2: return "GLGLL," + lat + ",S," + lon + ",W," + clock(second, ".00") + ",A,A";
    default:
        return "GNGGA," + clock(second, ".50") + "," + lat + ",N," + lon +
               ",E,2,12,0.6,-12.5,M,46.9,M,,";
    }
}

std::string validSentence(int index) {
    return sentence(positionBody(index, firstValidSecond + index));
}
std::string brokenBase(int gap) { return sentence(positionBody(gap, firstBrokenSecond + gap)); }

using Garbage = std::function<std::string(std::mt19937&, int gap)>;

std::string randomBytes(std::mt19937& random, int gap) {
    std::uniform_int_distribution<int> byte(0, 255);
    std::string out(200 + gap % 5 * 20, '\0');
    for (char& c : out) c = static_cast<char>(byte(random));
    return out;
}

std::string nulBytes(std::mt19937&, int gap) { return std::string(32 + gap * 3, '\0'); }

// A broken sentence cut anywhere before its line end, glued to whatever follows.
std::string cutSentence(std::mt19937& random, int gap) {
    const std::string whole = brokenBase(gap);
    std::uniform_int_distribution<std::size_t> at(1, whole.size() - 3);
    return whole.substr(0, at(random));
}

// A complete sentence that lost its line end, or whose CR is followed by something else.
std::string gluedSentence(std::mt19937&, int gap) {
    const std::string whole = brokenBase(gap);
    const std::string unterminated = whole.substr(0, whole.size() - 2);
    return gap % 2 ? unterminated : unterminated + "\rX\n";
}

// Lines of 300 bytes: plain text, a position sentence whose field is far too long but whose
// checksum is right, and a text sentence of a type nobody reads.
std::string longLine(std::mt19937& random, int gap) {
    std::uniform_int_distribution<int> printable(0x20, 0x7e);
    std::string filler(300, 'x');
    for (char& c : filler) {
        c = static_cast<char>(printable(random));
        if (c == '$' || c == '*' || c == ',') c = 'y';
    }
    switch (gap % 3) {
    case 0: return filler + "\r\n";
    case 1:
        return sentence("GPGGA," + clock(firstBrokenSecond + gap) + std::string(300, '7') +
                        ",4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
    default: return sentence("GPTXT,01,01,02," + filler);
    }
}

std::string mixed(std::mt19937& random, int gap) {
    static const Garbage kinds[] = {randomBytes, nulBytes, cutSentence, gluedSentence, longLine};
    std::uniform_int_distribution<int> pick(0, 4);
    return kinds[pick(random)](random, gap);
}

struct GarbageCase {
    const char* name;
    Garbage garbage;
};

// What a clean stream of the valid sentences delivers, by fix time.
std::map<int, ReceiverRecord> cleanRecords() {
    std::string clean;
    for (int i = 0; i < validCount; ++i) clean += validSentence(i);
    nimbra::MemoryByteSource source(clean.data(), static_cast<long>(clean.size()));
    nimbra::SentenceParser parser;
    std::map<int, ReceiverRecord> out;
    for (int result; (result = parser.parseSentence(source)) != nimbra::sentenceEnded;)
        if (result == nimbra::sentenceDelivered)
            out[secondOfDay(parser.record())] = parser.record();
    return out;
}

void expectSameFix(const ReceiverRecord& got, const ReceiverRecord& want, int second) {
    SCOPED_TRACE("fix time " + clock(second));
    EXPECT_EQ(got.kind, want.kind);
    EXPECT_EQ(got.flags, want.flags);
    EXPECT_EQ(0, std::memcmp(&got.time, &want.time, sizeof got.time));
    EXPECT_EQ(got.latitude, want.latitude);
    EXPECT_EQ(got.longitude, want.longitude);
    // GLL carries no altitude; the record keeps what an earlier sentence left there.
    if (want.flags & nimbra::receiverHasAltitude) {
        EXPECT_EQ(got.altitude, want.altitude);
    }
}

void PrintTo(const GarbageCase& c, std::ostream* out) { *out << c.name; }

class GarbageOnTheLine : public LineFixture, public testing::WithParamInterface<GarbageCase> {};

TEST_P(GarbageOnTheLine, EveryValidSentenceAroundItIsDelivered) {
    const std::map<int, ReceiverRecord> expected = cleanRecords();
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(validCount));

    std::mt19937 random(20261218);
    std::string stream;
    for (int i = 0; i < validCount; ++i) {
        stream += validSentence(i);
        if (i + 1 < validCount) stream += GetParam().garbage(random, i);
    }
    Receiver receiver(portLink());
    ASSERT_EQ(sink_->open(), 0);
    // In pieces of uneven size, as a line delivers them.
    std::uniform_int_distribution<std::size_t> piece(1, 97);
    for (std::size_t at = 0; at < stream.size();) {
        const std::size_t count = std::min(piece(random), stream.size() - at);
        ASSERT_TRUE(receiver.send(stream.substr(at, count)));
        at += count;
    }
    const int lastSecond = firstValidSecond + validCount - 1;
    ASSERT_TRUE(waitFor([&] { return sink_->hasSecond(lastSecond); }));

    std::set<int> delivered;
    int previous = -1;
    for (const ReceiverRecord& record : sink_->records()) {
        const int second = secondOfDay(record);
        const auto found = expected.find(second);
        ASSERT_NE(found, expected.end())
            << "a record that no valid sentence carried, fix time " << second << " kind "
            << record.kind << " flags " << record.flags;
        // A sentence of a type nobody reads hands the last record on again, never an older one.
        EXPECT_GE(second, previous);
        previous = second;
        if (delivered.insert(second).second) expectSameFix(record, found->second, second);
    }
    EXPECT_EQ(delivered.size(), static_cast<std::size_t>(validCount));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, GarbageOnTheLine,
    testing::Values(GarbageCase{"randomBytes", randomBytes}, GarbageCase{"nulBytes", nulBytes},
                    GarbageCase{"cutSentences", cutSentence},
                    GarbageCase{"gluedSentences", gluedSentence},
                    GarbageCase{"lines300Bytes", longLine}, GarbageCase{"allMixed", mixed}),
    [](const testing::TestParamInfo<GarbageCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace faults
