// Nimbra loaded by the stand-in application: the stack behind its source in the shell's
// passing instance, fed through a pseudo-terminal that stands for the receiver.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "held_records.h"
#include "nmea_test_support.h"
#include "platform/serial.h"
#include "position_sink.h"
#include "positioning/receiver_record.h"
#include "standin.h"
#include "wait_for.h"

namespace {

namespace fs = std::filesystem;
using nimbra::ReceiverRecord;
using orvik_standin::Kind;
using orvik_standin::StandIn;
using orvik_test::waitFor;

// Tests the path from terminal bytes to finished records. A Receiver writes GGA sentences to the
// master end of a pseudo-terminal, Nimbra opens the other end through a comN link in a temporary
// configuration directory, and RecordSink keeps what is piped to it. NimbraTest builds all of this
// anew for each test, the directory and links first, then the loaded and started component, then
// the sink. Settings go in and out as a section of a saved profile. Records arrive on another
// thread, so the tests wait for them with waitFor.
const char defaultSettings[] =
    "port=1;baudrate=4800;databits=8;parity=none;stopbits=0;dataflowcontrol=none;";

// The Database's place in the shell's passing instance: records every record piped to it,
// and can hold the pipe to back the stream up.
class RecordSink {
public:
    // The callback uses held_, which is declared before sink_ and so is ready before the first
    // record can come.
    explicit RecordSink(InteractionInstance* instance)
        : sink_(instance, "TestRecordSink",
                [this](const void* data, int length) { onPipe(data, length); }) {}
    // Opens the gate before the members go; a delivery still held in take would otherwise be
    // waiting on a condition variable that is being destroyed.
    ~RecordSink() { release(); }
    bool ok() const { return sink_.ok(); }
    int open(KalmoWord* handle) { return sink_.open(handle); }
    int close(KalmoWord handle) { return sink_.close(handle); }
    void hold() { held_.hold(); }
    void release() { held_.release(); }
    std::vector<ReceiverRecord> records() { return held_.records(); }
    // Deliveries waiting at the held pipe.
    int waiting() { return held_.waiting(); }
    // Whether a position record whose time has these seconds of the minute came.
    bool hasSecond(int second) {
        // Walks a copy taken under the lock, so deliveries can go on meanwhile.
        for (const ReceiverRecord& record : records())
            if (record.kind == 1 && record.time.second == second) return true;
        return false;
    }

private:
    void onPipe(const void* data, int length) {
        // The cast below is right only for a run of exactly one record; other lengths are ignored.
        if (length == nimbra::receiverRecordSize)
            held_.take(*static_cast<const ReceiverRecord*>(data));
    }

    nimbra_test::HeldRecords held_;
    // Last, so that it leaves the instance before the records go.
    orvik_standin::PositionSink sink_;
};

// A receiver on a pseudo-terminal behind the COMn: link.
class Receiver {
public:
    Receiver(const std::string& link) : link_(link) { plugIn(); }
    ~Receiver() { unplug(); }
    void plugIn() {
        master_ = serialOpenPseudoTerminal(slave_, sizeof slave_);
        // Creating a symlink fails where one exists, and SetUp has already put a dead link here.
        // remove takes away the link itself, not what it points to.
        fs::remove(link_);
        fs::create_symlink(slave_, link_);
    }
    void unplug() {
        // Closing the master hangs up the terminal, which is how the reader notices the loss. The
        // -1 lets the destructor call this again after a test did.
        if (master_ >= 0) close(master_);
        master_ = -1;
    }
    bool send(const std::string& bytes) {
        return write(master_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }
    // The speed the port was set to, once it has been opened and set (0 before).
    speed_t speed() {
        // On Linux the master end reports the settings made on the other end, so a test sees what
        // Nimbra asked of the port without opening it a second time.
        termios state;
        return tcgetattr(master_, &state) == 0 ? cfgetispeed(&state) : 0;
    }
    tcflag_t controlFlags() {
        termios state;
        return tcgetattr(master_, &state) == 0 ? state.c_cflag : 0;
    }
    tcflag_t inputFlags() {
        termios state;
        return tcgetattr(master_, &state) == 0 ? state.c_iflag : 0;
    }

private:
    std::string link_;
    int master_ = -1;
    char slave_[128] = {};
};

// At 12:00 and that second.
std::string ggaAtSecond(int second) { return orvik_test::ggaSentence("GP", 12 * 3600 + second); }

class NimbraTest : public testing::Test {
protected:
    void SetUp() override {
        // An array and not a pointer to a literal, as mkdtemp writes the final name into it.
        char pattern[] = "/tmp/nimbra-config-XXXXXX";
        configHome_ = mkdtemp(pattern);
        setenv("XDG_CONFIG_HOME", configHome_.c_str(), 1);
        fs::create_directories(configHome_ + "/orvik/ports");
        // Ports without a receiver are links to nothing, never the machine's own ports.
        for (int port = 1; port <= 9; ++port) fs::create_symlink(configHome_ + "/none", link(port));
        standIn_ = std::make_unique<StandIn>();
        ASSERT_TRUE(standIn_->ok());
        ASSERT_EQ(standIn_->load("Nimbra", &nimbra_), 0);
        ASSERT_NE(nimbra_, nullptr);
        ASSERT_NE(standIn_->join(nimbra_, Kind::passing, {1}).performer, nullptr);
        ASSERT_NE(standIn_->join(nimbra_, Kind::persistence, {2}).performer, nullptr);
        ASSERT_NE(standIn_->join(nimbra_, Kind::events).performer, nullptr);
        ASSERT_EQ(standIn_->startComponent(nimbra_), 0);
        sink_ = std::make_unique<RecordSink>(standIn_->instance(Kind::passing));
        ASSERT_TRUE(sink_->ok());
    }
    void TearDown() override {
        if (sink_) sink_->release();
        if (opened_) sink_->close(0);
        sink_.reset();
        standIn_.reset();
        fs::remove_all(configHome_);
    }
    std::string link(int port) const {
        return configHome_ + "/orvik/ports/com" + std::to_string(port);
    }
    int open() {
        KalmoWord handle = -1;
        const int result = sink_->open(&handle);
        // Set whatever the result was, so TearDown closes in any case; closing a stream that is
        // not open does no harm and answers 0.
        opened_ = true;
        EXPECT_EQ(handle, 0);
        return result;
    }
    // Whether a fix at that second, sent by the receiver, comes through to the sink.
    bool fixArrives(Receiver& receiver, int second) {
        // Searches everything received since SetUp, across closes and reopens, so a test must use
        // a new second each time; a repeated one would be satisfied by the old record.
        return receiver.send(ggaAtSecond(second)) &&
               waitFor([&] { return sink_->hasSecond(second); });
    }
    std::string savedSection() {
        EXPECT_EQ(standIn_->saveProfile(standIn_->memoryDevice(), "file:/profile"), 0);
        const auto sections = standIn_->savedSections("file:/profile");
        const auto found = sections.find("nimbraPersistence");
        // Tells a section that was never written from one that is empty.
        return found == sections.end() ? std::string("(absent)") : found->second;
    }

    std::string configHome_;
    std::unique_ptr<StandIn> standIn_;
    std::unique_ptr<RecordSink> sink_;
    Performer* nimbra_ = nullptr;
    bool opened_ = false;
};

TEST_F(NimbraTest, OpensComOneWithTheDefaultsAndDeliversRecords) {
    Receiver receiver(link(1));
    ASSERT_EQ(open(), 0);
    // Read without waiting: the port has to be open and set by the time the open answers.
    EXPECT_EQ(receiver.speed(), static_cast<speed_t>(B4800));
    EXPECT_EQ(receiver.controlFlags() & (CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(receiver.inputFlags() & (IXOFF | INPCK), 0u);
    // The third sentence is cut off and has no line end, so only two records are due.
    ASSERT_TRUE(receiver.send(ggaAtSecond(1) + ggaAtSecond(2) + "$GPGGA,1200"));
    ASSERT_TRUE(waitFor([&] { return sink_->records().size() == 2; }));
    const auto records = sink_->records();
    EXPECT_EQ(records[0].time.second, 1);
    EXPECT_EQ(records[1].time.second, 2);
    EXPECT_EQ(records[1].flags, 15u);
    EXPECT_EQ(records[1].latitude, -866804217400297467);
}

TEST_F(NimbraTest, SecondOpenIsRefusedAndChangesNothing) {
    Receiver receiver(link(1));
    ASSERT_EQ(open(), 0);
    KalmoWord handle = 0;
    EXPECT_EQ(sink_->open(&handle), -6);
    // Shows that the stream of the first open still runs after the refusal.
    EXPECT_TRUE(fixArrives(receiver, 5));
}

TEST_F(NimbraTest, CloseAndOpenAgainRestartsTheStream) {
    Receiver receiver(link(1));
    ASSERT_EQ(open(), 0);
    ASSERT_TRUE(fixArrives(receiver, 1));
    EXPECT_EQ(sink_->close(0), 0);
    EXPECT_EQ(sink_->close(0), 0); // not open: nothing happens
    ASSERT_EQ(open(), 0);
    EXPECT_TRUE(fixArrives(receiver, 2));
}

TEST_F(NimbraTest, UnpluggedReceiverResumesByItselfWhenPluggedBack) {
    Receiver receiver(link(1));
    ASSERT_EQ(open(), 0);
    ASSERT_TRUE(fixArrives(receiver, 1));
    receiver.unplug();
    receiver.plugIn();
    // The fix is sent only once and possibly before the reader's next attempt, up to a second
    // away, so it has to last in the new terminal until the port is open.
    EXPECT_TRUE(fixArrives(receiver, 2));
    // This is a new pseudo-terminal that the first open never touched, so the rate shows that
    // opening again also sets the port again.
    EXPECT_EQ(receiver.speed(), static_cast<speed_t>(B4800));
}

TEST_F(NimbraTest, HeldConsumerBacksTheStreamUpWithoutLoss) {
    Receiver receiver(link(1));
    ASSERT_EQ(open(), 0);
    sink_->hold();
    // Has to stay at 60 or below, since each record is known by its second within one minute.
    const int count = 50; // far more than both rings hold
    std::string bytes;
    for (int i = 0; i < count; ++i) bytes += ggaAtSecond(i);
    ASSERT_TRUE(receiver.send(bytes));
    // One and not more: the records behind it wait for this delivery to return.
    ASSERT_TRUE(waitFor([&] { return sink_->waiting() == 1; }));
    // Give the reader time to fill both rings behind the held pipe; whether they fill or
    // not, every record must come through once the pipe is released.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    sink_->release();
    ASSERT_TRUE(waitFor([&] { return sink_->records().size() == count; }));
    const auto records = sink_->records();
    // Together with the exact count, this rules out lost, repeated and reordered records.
    for (int i = 0; i < count; ++i) EXPECT_EQ(records[i].time.second, i);
}

TEST_F(NimbraTest, SavesTheSerialSettings) {
    // Nothing was opened in this test: the settings are saved whether or not the stream runs.
    EXPECT_EQ(savedSection(), std::string("control=") + defaultSettings);
}

TEST_F(NimbraTest, RestoredSettingsReopenThePort) {
    Receiver receiver(link(3));
    // Port 1 is still a dead link, so this open succeeds without a line, and the restore has to
    // move the running stream to port 3.
    ASSERT_EQ(open(), 0);
    standIn_->setSavedSections("file:/profile",
                               {{"nimbraPersistence", "control=port=3;baudrate=9600;\n"}});
    ASSERT_EQ(standIn_->restoreProfile(standIn_->memoryDevice(), "file:/profile"), 0);
    EXPECT_EQ(receiver.speed(), static_cast<speed_t>(B9600));
    EXPECT_EQ(
        savedSection(),
        "control=port=3;baudrate=9600;databits=8;parity=none;stopbits=0;dataflowcontrol=none;");
    EXPECT_TRUE(fixArrives(receiver, 9));
}

TEST_F(NimbraTest, RestoredSettingsNoPortTakesAreLoggedAndTheirDefaultsOpenThePort) {
    ASSERT_NE(standIn_->join(nimbra_, Kind::logging, {2}).performer, nullptr);
    const std::string trace = configHome_ + "/trace.xml";
    ASSERT_EQ(standIn_->setLoggingDestination(("file:" + trace).c_str()), 0);
    Receiver receiver(link(1));
    ASSERT_EQ(open(), 0);
    // Three of the four values are refused: 12345 is no supported rate, 9 data bits are above 8,
    // and "mark" is not a known parity. stopbits=1 is a number and stays, which is why CSTOPB is
    // expected next to the default CS8 and 4800.
    standIn_->setSavedSections(
        "file:/profile",
        {{"nimbraPersistence", "control=baudrate=12345;databits=9;parity=mark;stopbits=1;\n"}});
    ASSERT_EQ(standIn_->restoreProfile(standIn_->memoryDevice(), "file:/profile"), 0);
    EXPECT_EQ(receiver.speed(), static_cast<speed_t>(B4800));
    EXPECT_EQ(receiver.controlFlags() & (CSIZE | PARENB | CSTOPB),
              static_cast<tcflag_t>(CS8 | CSTOPB));
    EXPECT_TRUE(fixArrives(receiver, 3));
    EXPECT_EQ(savedSection(),
              "control=port=1;baudrate=4800;databits=8;parity=none;stopbits=1;"
              "dataflowcontrol=none;");
    ASSERT_EQ(standIn_->setLoggingDestination(nullptr), 0);
    std::ifstream in(trace);
    const std::string logged((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    // The refused items appear in the order given and without stopbits, which was accepted.
    EXPECT_NE(logged.find("baudrate=12345;databits=9;parity=mark;"), std::string::npos) << logged;
}

TEST_F(NimbraTest, RestoreWithoutControlItemChangesNothing) {
    // The control item is there, but on the second line behind another key, and the port is
    // expected to stay 1: only a section that begins with control is applied.
    standIn_->setSavedSections("file:/profile",
                               {{"nimbraPersistence", "colour=red\ncontrol=port=3;\n"}});
    ASSERT_EQ(standIn_->restoreProfile(standIn_->memoryDevice(), "file:/profile"), 0);
    EXPECT_EQ(savedSection(), std::string("control=") + defaultSettings);
}

TEST_F(NimbraTest, OpenWithoutReceiverSucceedsAndLaterOpensRetry) {
    // No receiver behind the link: the open still answers 0.
    standIn_->setSavedSections("file:/profile", {{"nimbraPersistence", "control=port=7;\n"}});
    ASSERT_EQ(standIn_->restoreProfile(standIn_->memoryDevice(), "file:/profile"), 0);
    ASSERT_EQ(open(), 0);
    EXPECT_EQ(sink_->close(0), 0);
    // Plugged in while the stream is closed, so it is the second open that finds the receiver and
    // not a retry of the first one's reader.
    Receiver receiver(link(7));
    ASSERT_EQ(open(), 0);
    EXPECT_TRUE(fixArrives(receiver, 4));
}

} // namespace
