// The real Nimbra in the stand-in application with a receiver on a pseudo-terminal behind
// the COMn: link and a sink in the Database's place that keeps every record it is piped.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "nmea_sentence.h"
#include "platform/serial.h"
#include "position_sink.h"
#include "positioning/receiver_record.h"
#include "standin.h"
#include "wait_for.h"

namespace faults {

using nimbra::ReceiverRecord;

inline std::string sentence(const std::string& body) { return orvik_test::nmeaSentence(body); }

// Seconds of the day a position record's fix time stands for: the tests tell sentences apart
// by it. -1 for a record without time.
inline int secondOfDay(const ReceiverRecord& record) {
    if (record.kind != nimbra::receiverPositionRecord || !(record.flags & nimbra::receiverHasTime))
        return -1;
    return record.time.hour * 3600 + record.time.minute * 60 + record.time.second;
}

using orvik_test::waitFor;

// The Database's place in the shell's passing instance.
class RecordSink {
public:
    explicit RecordSink(InteractionInstance* instance)
        : sink_(instance, "FaultRecordSink",
                [this](const void* data, int length) { onPipe(data, length); }) {}
    ~RecordSink() {
        if (open_) sink_.close(0);
    }
    bool ok() const { return sink_.ok(); }
    int open() {
        KalmoWord handle = -1;
        const int result = sink_.open(&handle);
        open_ = result == 0;
        return result;
    }
    std::vector<ReceiverRecord> records() const {
        std::lock_guard lock(mutex_);
        return records_;
    }
    bool hasSecond(int second) const {
        for (const ReceiverRecord& record : records())
            if (secondOfDay(record) == second) return true;
        return false;
    }
    // Records with a time, in arrival order, as seconds of the day.
    std::vector<int> seconds() const {
        std::vector<int> out;
        for (const ReceiverRecord& record : records())
            if (secondOfDay(record) >= 0) out.push_back(secondOfDay(record));
        return out;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        records_.clear();
    }
    // When the first record with this fix time arrived; the epoch while none has.
    std::chrono::steady_clock::time_point firstArrival(int second) const {
        std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < records_.size(); ++i)
            if (secondOfDay(records_[i]) == second) return arrivals_[i];
        return {};
    }

private:
    void onPipe(const void* data, int length) {
        if (length != nimbra::receiverRecordSize) return;
        std::lock_guard lock(mutex_);
        records_.push_back(*static_cast<const ReceiverRecord*>(data));
        arrivals_.push_back(std::chrono::steady_clock::now());
    }

    bool open_ = false;
    mutable std::mutex mutex_;
    std::vector<ReceiverRecord> records_;
    std::vector<std::chrono::steady_clock::time_point> arrivals_;
    // Last, so that it leaves the instance before the records go.
    orvik_standin::PositionSink sink_;
};

// A receiver on a pseudo-terminal; unplugging closes the master, plugging in makes a new
// terminal and points the COMn: link at it, as a USB receiver comes back under a new name.
class Receiver {
public:
    explicit Receiver(std::string link) : link_(std::move(link)) { plugIn(); }
    ~Receiver() { unplug(); }
    bool plugIn() {
        char slave[128] = {};
        master_ = serialOpenPseudoTerminal(slave, sizeof slave);
        if (master_ < 0) return false;
        std::error_code ignored;
        std::filesystem::remove(link_, ignored);
        std::filesystem::create_symlink(slave, link_, ignored);
        return !ignored;
    }
    void unplug() {
        if (master_ >= 0) close(master_);
        master_ = -1;
    }
    bool send(const std::string& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t count = write(master_, bytes.data() + done, bytes.size() - done);
            if (count <= 0) return false;
            done += static_cast<std::size_t>(count);
        }
        return true;
    }

private:
    std::string link_;
    int master_ = -1;
};

// The stand-in with Nimbra loaded, joined, started, and a sink waiting to open it; the
// serial port 1 is a link in a private configuration folder.
class LineFixture : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/orvik-faults-XXXXXX";
        const char* made = mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        configHome_ = made;
        setenv("XDG_CONFIG_HOME", configHome_.c_str(), 1);
        std::filesystem::create_directories(configHome_ + "/orvik/ports");
        // Until a receiver is plugged in, COM1: is a link to nothing, never the machine's own port.
        std::filesystem::create_symlink(configHome_ + "/no-receiver", portLink());
        standIn_ = std::make_unique<orvik_standin::StandIn>();
        ASSERT_TRUE(standIn_->ok());
        ASSERT_EQ(standIn_->load("Nimbra", &nimbra_), 0);
        ASSERT_NE(standIn_->join(nimbra_, orvik_standin::Kind::passing, {1}).performer, nullptr);
        ASSERT_NE(standIn_->join(nimbra_, orvik_standin::Kind::persistence, {2}).performer,
                  nullptr);
        ASSERT_EQ(standIn_->startComponent(nimbra_), 0);
        sink_ = std::make_unique<RecordSink>(standIn_->instance(orvik_standin::Kind::passing));
        ASSERT_TRUE(sink_->ok());
    }
    void TearDown() override {
        sink_.reset();
        standIn_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(configHome_, ignored);
    }
    std::string portLink() const { return configHome_ + "/orvik/ports/com1"; }

    std::string configHome_;
    std::unique_ptr<orvik_standin::StandIn> standIn_;
    std::unique_ptr<RecordSink> sink_;
    Performer* nimbra_ = nullptr;
};

} // namespace faults
