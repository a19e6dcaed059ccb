// Receiver sources beyond the serial port, through the real Nimbra: a real gpsd relaying a
// replayed capture (and restarted under it), an NMEA TCP server that drops the connection in
// the middle of a sentence, and UDP datagrams, cut and garbled ones among them.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>

#include "child_program.h"
#include "receiver_line.h"

namespace faults {
namespace {

// Three tests each name a source in a restored profile, open the stack and watch which records
// reach the sink. A sentence is known by its fix time, so the TCP and UDP tests send numbered
// seconds and compare the list that arrives with the numbers that should survive. The gpsd test
// has no such numbers and looks for the capture's own positions as one unbroken run. Each wait
// ends on the record sent last, so the lists are compared only once the traffic is through.
std::string ggaAt(int second) { return orvik_test::ggaSentence("GP", second); }

using Child = orvik_test::ChildProgram;

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Needs a bound socket: after a bind to port 0 this reads back the port the kernel chose.
int portOf(int socket) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

// A port of 127.0.0.1 that was free a moment ago.
int freePort(int type) {
    // The type matters because TCP and UDP ports are separate: a number free for one may be taken
    // for the other.
    const int probe = socket(AF_INET, type, 0);
    sockaddr_in address = loopback(0);
    bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    const int port = portOf(probe);
    close(probe);
    return port;
}

struct Degrees {
    double latitude;
    double longitude;
};

// Reading stops at the first pair that does not parse, and a file that cannot be opened gives an
// empty list.
std::vector<Degrees> expectedPositions(const std::string& capture) {
    std::ifstream in(std::string(ORVIK_SOURCE_DIR) + "/tests/data/nmea/" + capture + ".positions");
    std::vector<Degrees> result;
    Degrees position;
    while (in >> position.latitude >> position.longitude) result.push_back(position);
    return result;
}

// The fix positions of the records, consecutive repeats dropped.
std::vector<Degrees> fixPositions(const std::vector<ReceiverRecord>& records) {
    constexpr double unitsPerDegree = 18014398509481984.0; // 2^54
    std::vector<Degrees> result;
    const ReceiverRecord* last = nullptr;
    for (const ReceiverRecord& record : records) {
        const unsigned both = nimbra::receiverHasLatitude | nimbra::receiverHasLongitude;
        if (record.kind != nimbra::receiverPositionRecord || (record.flags & both) != both)
            continue;
        // Compares the raw units with the last kept record, so A, A, B, A becomes A, B, A: a place
        // visited again later still counts.
        if (last && last->latitude == record.latitude && last->longitude == record.longitude)
            continue;
        last = &record;
        // The record's latitude has the opposite sign to the expected files: a stored -2^54 comes
        // out as 1.0 degree.
        result.push_back({-record.latitude / unitsPerDegree, record.longitude / unitsPerDegree});
    }
    return result;
}

// Whether the expected positions follow one another somewhere among those received.
bool holdsInOrder(const std::vector<Degrees>& received, const std::vector<Degrees>& expected) {
    // In degrees; about a centimetre of latitude, enough to absorb rounding on the way through.
    constexpr double tolerance = 1e-7;
    const auto near = [&](const Degrees& a, const Degrees& b) {
        return std::fabs(a.latitude - b.latitude) <= tolerance &&
               std::fabs(a.longitude - b.longitude) <= tolerance;
    };
    // Adding on the left avoids an unsigned underflow when fewer positions have arrived than are
    // expected. With 5 received and 3 expected the starts are 0, 1 and 2. An empty expected list
    // would match at once, which is why the caller rules it out first.
    for (size_t start = 0; start + expected.size() <= received.size(); ++start) {
        size_t matched = 0;
        while (matched < expected.size() && near(received[start + matched], expected[matched]))
            ++matched;
        if (matched == expected.size()) return true;
    }
    return false;
}

std::string gpsdProgram() {
    for (const char* path : {"/usr/sbin/gpsd", "/usr/bin/gpsd", "/usr/local/sbin/gpsd"})
        if (access(path, X_OK) == 0) return path;
    return "";
}

class NetworkSources : public LineFixture {
protected:
    // Restores a profile whose positioning section names the source, and opens the stack.
    void openWithSource(const std::string& source) {
        // The section must be in place before the restore reads it, and the restore comes before
        // the open so that the source is already set.
        standIn_->setSavedSections("file:/profile",
                                   {{"nimbraPersistence", "control=source=" + source + ";\n"}});
        ASSERT_EQ(standIn_->restoreProfile(standIn_->memoryDevice(), "file:/profile"), 0);
        ASSERT_EQ(sink_->open(), 0);
    }
};

TEST_F(NetworkSources, GpsdRelaysTheCapturesPositionsAndIsFoundAgainAfterARestart) {
    const std::string gpsd = gpsdProgram();
    if (gpsd.empty()) GTEST_SKIP() << "gpsd is not installed";
    const std::string capture = "et-332";
    const std::vector<Degrees> expected = expectedPositions(capture);
    ASSERT_FALSE(expected.empty());

    // The replay loops, so a gpsd that joins in the middle of a pass still gets a full one later.
    Child replay;
    std::string terminal;
    ASSERT_TRUE(
        replay.start({NMEA_REPLAY, "--baud", "115200", "--loop", "--skip-comments",
                      std::string(ORVIK_SOURCE_DIR) + "/tests/data/nmea/" + capture + ".log"},
                     &terminal));
    // Chosen once and used for both gpsd runs, because the restored profile keeps naming this
    // port.
    const std::string port = std::to_string(freePort(SOCK_STREAM));
    // Opened before gpsd runs: the line waits for it.
    openWithSource("gpsd://127.0.0.1:" + port);

    // Read-only, so that gpsd sends no probes into the replay's terminal.
    Child daemon;
    // Staying in the foreground keeps gpsd the process that the child object started and can stop;
    // -n makes it read the terminal without waiting for a client.
    ASSERT_TRUE(daemon.start({gpsd, "-N", "-n", "-b", "-S", port, terminal}));
    EXPECT_TRUE(waitFor([&] { return holdsInOrder(fixPositions(sink_->records()), expected); }))
        << "the capture's positions did not come through gpsd";

    daemon.stop();
    // Without this the positions from the first run would satisfy the second wait at once.
    sink_->clear();
    ASSERT_TRUE(daemon.start({gpsd, "-N", "-n", "-b", "-S", port, terminal}));
    EXPECT_TRUE(waitFor([&] { return holdsInOrder(fixPositions(sink_->records()), expected); }))
        << "the positions did not resume after gpsd was restarted";
}

TEST_F(NetworkSources, TcpConnectionDroppedMidSentenceCostsOnlyThatSentence) {
    const int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(server, 0);
    sockaddr_in address = loopback(0);
    ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Listening before the stack opens lets its first connection queue until the test accepts it.
    ASSERT_EQ(listen(server, 2), 0);
    openWithSource("tcp://127.0.0.1:" + std::to_string(portOf(server)));
    const auto acceptClient = [&] {
        // Bounds the wait to 15 seconds, where a bare accept would hang the test if the line never
        // connected.
        pollfd waiter{server, POLLIN, 0};
        return poll(&waiter, 1, 15000) == 1 ? accept4(server, nullptr, nullptr, SOCK_CLOEXEC) : -1;
    };
    // A partial send counts as failure, and MSG_NOSIGNAL turns a closed peer into an error instead
    // of a signal that ends the test program.
    const auto sendAll = [](int peer, const std::string& bytes) {
        return send(peer, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(bytes.size());
    };

    int peer = acceptClient();
    ASSERT_GE(peer, 0);
    const std::string cut = ggaAt(3);
    ASSERT_TRUE(sendAll(peer, ggaAt(1) + ggaAt(2) + cut.substr(0, cut.size() / 2)));
    ASSERT_TRUE(waitFor([&] { return sink_->hasSecond(2); }));
    close(peer);

    peer = acceptClient();
    ASSERT_GE(peer, 0) << "the line did not connect again";
    // The explicit length is needed because the garbage starts with a NUL, which would otherwise
    // end the string at once.
    ASSERT_TRUE(sendAll(
        peer, ggaAt(4) + std::string("\x00\xff$GPGGA,garbage*00\r\n$$$\r\n", 25) + ggaAt(5)));
    ASSERT_TRUE(waitFor([&] { return sink_->hasSecond(5); }));
    close(peer);
    close(server);
    // Second 3 never got its other half, and its stump must not swallow second 4, the first
    // sentence on the new connection. The exact list also rules out repeats.
    EXPECT_EQ(sink_->seconds(), (std::vector<int>{1, 2, 4, 5}));
}

TEST_F(NetworkSources, UdpDatagramsDeliverTheirSentencesAndACutOneCostsOnlyItself) {
    const int port = freePort(SOCK_DGRAM);
    openWithSource("udp://127.0.0.1:" + std::to_string(port));
    const int sender = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(sender, 0);
    const sockaddr_in to = loopback(port);
    const auto sendDatagram = [&](const std::string& bytes) {
        return sendto(sender, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                      sizeof to) == static_cast<ssize_t>(bytes.size());
    };
    // Until the line listens, datagrams are lost: the first one is sent until it arrives.
    ASSERT_TRUE(waitFor([&] { return sendDatagram(ggaAt(10)) && sink_->hasSecond(10); }));

    const std::string cut = ggaAt(14);
    // Covers one sentence alone, two in one datagram, half of second 14 without a line end, bytes
    // with no sentence, and a valid last one that must survive both.
    for (const std::string& datagram :
         {ggaAt(11), ggaAt(12) + ggaAt(13), cut.substr(0, cut.size() / 2),
          std::string("\x01\x02 no sentence here \xfe\r\n", 23), ggaAt(15)})
        ASSERT_TRUE(sendDatagram(datagram));
    ASSERT_TRUE(waitFor([&] { return sink_->hasSecond(15); }));
    close(sender);
    std::vector<int> after;
    // Second 10 was sent repeatedly until it arrived, so it may be recorded more than once and is
    // left out.
    for (int second : sink_->seconds())
        if (second != 10) after.push_back(second);
    EXPECT_EQ(after, (std::vector<int>{11, 12, 13, 15}));
}

} // namespace
} // namespace faults
