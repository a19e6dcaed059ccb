// The receiver's status as the stages report to it: a talking receiver without a fix, a fix
// with what its sentences said, satellites from the satellite records, and a restart.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "nmea_sentence.h"
#include "receiver_status_keeper.h"

namespace {

using nimbra::ReceiverStatus;
using nimbra::ReceiverStatusKeeper;

// Drives a ReceiverStatusKeeper by hand, with no line or parser running, and checks what its
// reader then tells. Raw bytes go in through noteBytes and show only that a receiver talks;
// positions, satellites, speed and course go in through noteSentence, as a piece of news paired
// with a record. Results come back either as the whole status or as the details of one fix looked
// up by its time of day. Each test has a keeper of its own, so nothing carries over between them.
void feed(ReceiverStatusKeeper& keeper, const std::string& bytes) {
    keeper.noteBytes(reinterpret_cast<const unsigned char*>(bytes.data()),
                     static_cast<int>(bytes.size()));
}

// The reader is a struct of function pointers that take the reader itself as their first argument,
// hence keeper.reader() twice.
ReceiverStatus read(const ReceiverStatusKeeper& keeper) {
    ReceiverStatus status{};
    keeper.reader()->read(keeper.reader(), &status);
    return status;
}

TEST(ReceiverStatusKeeper, AReceiverWithoutAFixIsHeardButHasNoPosition) {
    ReceiverStatusKeeper keeper;
    keeper.restart();
    keeper.setLineOpen(true);
    // Two kinds of noise in one feed: bytes with the top bit set, and a sentence in proper form
    // whose checksum is wrong, since "GPGGA,12" adds up to 79 and not 00.
    feed(keeper, "\x81\xfe garbage $GPGGA,12*00\r\n");
    EXPECT_EQ(read(keeper).sentenceSeen, 0) << "garbage and a bad checksum are not a receiver";
    // What a receiver sends while it searches: the parser refuses it, the line still talks.
    feed(keeper, orvik_test::nmeaSentence("GPGGA,123519,,,,,0,00,,,M,,M,,"));
    const ReceiverStatus searching = read(keeper);
    EXPECT_EQ(searching.lineOpen, 1);
    EXPECT_EQ(searching.sentenceSeen, 1);
    EXPECT_EQ(searching.fixSeen, 0);
    // The sentence gives its count as 00, yet the status stays at -1, which stands for not told:
    // counts come by noteSentence, and this test calls only noteBytes.
    EXPECT_EQ(searching.satellitesUsed, -1);
    EXPECT_EQ(searching.satellitesInView, -1);
}

TEST(ReceiverStatusKeeper, AFixKeepsWhatItsSentencesSaidUntilARestart) {
    ReceiverStatusKeeper keeper;
    keeper.restart();
    keeper.setLineOpen(true);
    nimbra::ReceiverRecord satellites{};
    satellites.kind = nimbra::receiverSatelliteRecord;
    satellites.flags = nimbra::receiverSatelliteFlags;
    satellites.satellites.inView = 11;
    // The news is left at its defaults here, so the 11 satellites in view can only have come from
    // the record.
    keeper.noteSentence(nimbra::SentenceNews{}, satellites);

    nimbra::ReceiverRecord fix{};
    fix.kind = nimbra::receiverPositionRecord;
    fix.flags = nimbra::receiverHasLatitude | nimbra::receiverHasLongitude;
    fix.latitude = -1234;
    fix.longitude = 5678;
    nimbra::SentenceNews rmc;
    rmc.position = true;
    rmc.motion = true;
    rmc.speedGiven = true;
    rmc.speedKnots = 3.5;
    // courseGiven is left unset, so the status must report a speed without a course.
    keeper.noteSentence(rmc, fix);
    nimbra::SentenceNews gga;
    gga.position = true;
    gga.satellitesUsed = 7;
    // This news has motion false. Its speed fields are unset because a GGA has none, not because
    // the speed is gone, so the 3.5 knots must outlast it.
    keeper.noteSentence(gga, fix);
    nimbra::SentenceNews gsa;
    gsa.fixDimension = 3;
    keeper.noteSentence(gsa, fix); // repeats the working record, but is no position

    const ReceiverStatus status = read(keeper);
    EXPECT_EQ(status.fixSeen, 1);
    EXPECT_EQ(status.latitude, -1234);
    EXPECT_EQ(status.longitude, 5678);
    EXPECT_EQ(status.satellitesUsed, 7);
    EXPECT_EQ(status.satellitesInView, 11);
    EXPECT_EQ(status.fixDimension, 3);
    EXPECT_EQ(status.speedGiven, 1) << "a GGA between RMCs leaves the speed as it was";
    EXPECT_DOUBLE_EQ(status.speedKnots, 3.5);
    EXPECT_EQ(status.courseGiven, 0);

    // A restart also marks the line closed, which is why the tests call setLineOpen after restart
    // and not before it.
    keeper.restart();
    const ReceiverStatus fresh = read(keeper);
    EXPECT_EQ(fresh.fixSeen, 0);
    EXPECT_EQ(fresh.sentenceSeen, 0);
    EXPECT_EQ(fresh.lineOpen, 0);
    EXPECT_EQ(fresh.satellitesInView, -1);
}

// A fix's details are found by its time of day as long as the last few dozen fixes hold it:
// the GGA's satellites and HDOP and the RMC's speed and course, whichever came first.
TEST(ReceiverStatusKeeper, KeepsTheDetailsOfTheLastFixesByTheirTime) {
    ReceiverStatusKeeper keeper;
    const nimbra::ReceiverStatusReader* reader = keeper.reader();
    // Makes a fix at 23:59 and the given second. From 60 on the minute steps back, so 61 would be
    // 23:58:01 and each number still has a time of its own.
    const auto fixAt = [](int second) {
        nimbra::ReceiverRecord fix{};
        fix.kind = nimbra::receiverPositionRecord;
        fix.flags =
            nimbra::receiverHasLatitude | nimbra::receiverHasLongitude | nimbra::receiverHasTime;
        fix.time.hour = 23;
        fix.time.minute = 59;
        fix.time.second = static_cast<std::uint16_t>(second % 60);
        fix.time.minute -= static_cast<std::uint16_t>(second / 60);
        return fix;
    };
    // The key fixDetails looks up by, in milliseconds since midnight: fixAt(1) is 23:59:01, or
    // 86341 seconds, and gives 86341000.
    const auto timeOf = [](const nimbra::ReceiverRecord& fix) {
        return ((fix.time.hour * 60 + fix.time.minute) * 60 + fix.time.second) * 1000;
    };
    nimbra::SentenceNews gga;
    gga.position = true;
    gga.satellitesUsed = 8;
    gga.hdop = 0.9;
    nimbra::SentenceNews rmc;
    rmc.position = true;
    rmc.motion = rmc.speedGiven = rmc.courseGiven = true;
    rmc.speedKnots = 10;
    rmc.courseDegrees = 0; // due north is a course, not an absent one
    // The RMC and the GGA share one time, so they must end up in one entry, here with the RMC
    // first.
    keeper.noteSentence(rmc, fixAt(0));
    keeper.noteSentence(gga, fixAt(0));
    // An HDOP of -1 means the sentence gave none. The entry for this fix must say so, while the
    // overall status goes on showing the 0.9 from before.
    nimbra::SentenceNews ggaWithoutDilution = gga;
    ggaWithoutDilution.hdop = -1;
    keeper.noteSentence(ggaWithoutDilution, fixAt(1));

    nimbra::ReceiverFixDetails details{};
    ASSERT_EQ(reader->fixDetails(reader, timeOf(fixAt(0)), &details), 1);
    EXPECT_EQ(details.satellitesUsed, 8);
    EXPECT_DOUBLE_EQ(details.hdop, 0.9);
    EXPECT_DOUBLE_EQ(details.speedKnots, 10);
    EXPECT_DOUBLE_EQ(details.courseDegrees, 0);
    ASSERT_EQ(reader->fixDetails(reader, timeOf(fixAt(1)), &details), 1);
    EXPECT_EQ(details.satellitesUsed, 8);
    EXPECT_LT(details.hdop, 0);
    EXPECT_LT(details.speedKnots, 0) << "this fix had no RMC";
    EXPECT_EQ(reader->fixDetails(reader, timeOf(fixAt(2)), &details), 0);
    EXPECT_DOUBLE_EQ(read(keeper).hdop, 0.9) << "the status keeps the last HDOP given";

    // Seconds 2 to 32 add 31 fixes to the two already noted, 33 in all, so fix 0 has been pushed
    // out and fix 1 is the oldest of the 32 kept. One more, at second 33, pushes out fix 1.
    for (int second = 2; second < 33; ++second) keeper.noteSentence(gga, fixAt(second));
    EXPECT_EQ(reader->fixDetails(reader, timeOf(fixAt(1)), &details), 1);
    keeper.noteSentence(gga, fixAt(33));
    EXPECT_EQ(reader->fixDetails(reader, timeOf(fixAt(1)), &details), 0) << "32 fixes are kept";
    // Fix 33 is the newest entry, so its absence afterwards shows that a restart drops the kept
    // details and not just the status.
    keeper.restart();
    EXPECT_EQ(reader->fixDetails(reader, timeOf(fixAt(33)), &details), 0);
}

} // namespace
