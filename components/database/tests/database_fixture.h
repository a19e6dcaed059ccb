// A fixture that runs the real Database.so in the stand-in application, with users of its
// queries and a position source of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "database/records.h"
#include "kalmo.h"
#include "position_source.h"
#include "positioning/receiver_record.h"
#include "standin.h"

namespace database_tests {

struct Notification {
    KalmoWord query;
    KalmoWord item;
    std::string detail;
    KalmoWord kind;
};

struct Opened {
    int status = 0;
    KalmoWord handle = 0;
    int count = -1;
    std::vector<KalmoWord> items;
    bool arrayWasNull = true;
};

struct Accessed {
    void* data = nullptr;
    int size = -1;
    DatabaseReleaseRoutine release = nullptr;
};

// A user in role 0 of the sharing instance that records its notifications.
class TestUser {
public:
    TestUser(InteractionInstance* sharing, const char* name);
    ~TestUser();
    Performer* performer() const { return performer_; }

    Opened open(const std::string& query);
    int close(KalmoWord query);
    Accessed access(KalmoWord item);
    int modify(KalmoWord item, const char* attribute);
    int remove(KalmoWord item);
    int compare(KalmoWord a, KalmoWord b);

    std::vector<Notification> notifications() const;
    void clear();
    // Called on every notification after it was recorded, on the notifying thread.
    std::function<void(const Notification&)> onNotify;

private:
    static int onNotification(Performer* user, KalmoWord query, KalmoWord item, KalmoWord detail,
                              KalmoWord kind);
    static int onBroadcast(Performer* user);

    InteractionInstance* sharing_;
    DataTransportBySharingUserTable table_{};
    Performer* performer_ = nullptr;
    mutable std::mutex mutex_;
    std::vector<Notification> notifications_;
};

using nimbra::ReceiverRecord;

ReceiverRecord positionRecord(std::uint32_t flags, std::int64_t longitude, std::int64_t latitude);

// A 24-bit BMP of the given size; the path written.
std::string writeBmp(const std::string& path, int width, int height);

std::string toUtf8(const char16_t* text);

// The map's calibration sample at the index, counted from the start of its list.
CalibrationSample* sampleAt(MapPayload* map, int index);
// Sets the sample's map point (mx, my) and world point (wx, wy).
void setSample(CalibrationSample* sample, std::int64_t mx, std::int64_t my, std::int64_t wx,
               std::int64_t wy);

class DatabaseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Loads, joins and starts the Database (with a position source present).
    void startDatabase();
    // Unloads the Database and starts it again in a fresh stand-in application.
    void restartDatabase();
    TestUser& addUser(const char* name = "TestUser");

    // Sends event 19 for the source; the result word. Checks the signal was set.
    KalmoWord loadMap(const std::string& source);
    std::string fileUrl(const std::string& name) const { return "file:" + scratch + "/" + name; }
    std::string picture(const std::string& name, int width, int height) const;
    // Writes the picture and loads it as a map; the load's result word.
    KalmoWord loadPicture(const std::string& name, int width, int height);

    // Two maps, a.bmp and b.bmp, seen by two users: "View" through the whole map list, "List"
    // through their names.
    struct ViewAndList {
        TestUser& view;
        TestUser& list;
        Opened viewAll;
        Opened listNames;
    };
    ViewAndList loadTwoMapsForViewAndList();

    Performer* persistencePerformer() const;
    // The participant's save handler called directly: status and the text's bytes up to and
    // including its terminating zero.
    int saveDirect(std::string& bytes);
    int restoreDirect(const char* text);

    std::unique_ptr<orvik_standin::StandIn> standIn;
    std::unique_ptr<orvik_standin::PositionSource> source;
    std::vector<std::unique_ptr<TestUser>> users;
    Performer* database = nullptr;
    std::string scratch;
};

} // namespace database_tests
