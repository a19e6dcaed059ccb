// The Database tests' sharing user and position source, receiver records, BMP files, texts.
#include "database_fixture.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "bmp_picture.h"
#include "map_load.h"
#include "platform/window.h"
#include "removed_at_exit.h"

namespace database_tests {

using orvik_standin::Kind;
using orvik_standin::StandIn;

// ---- TestUser ------------------------------------------------------------------------------

TestUser::TestUser(InteractionInstance* sharing, const char* name) : sharing_(sharing) {
    // The class sets only these two entries itself; its other calls go through the same table once
    // the performer exists. The performer's context is this object's address, so the object must
    // stay where it is while registered.
    table_.notificationHandler = onNotification;
    table_.broadcastHandler = onBroadcast;
    performer_ = generateDataTransportBySharingPerformer(
        sharing, name, reinterpret_cast<KalmoWord>(this), nullptr, &table_, nullptr);
    // A null performer is not registered and the destructor then has nothing to undo; addUser
    // reports it.
    if (performer_ != nullptr) registerPerformer(sharing, 0, performer_);
}

TestUser::~TestUser() {
    if (performer_ == nullptr) return;
    // Unregistering comes first, so the sharing instance no longer holds the performer when it is
    // deleted.
    unregisterPerformer(sharing_, 0, performer_);
    deleteDataTransportBySharingPerformer(sharing_, performer_);
}

Opened TestUser::open(const std::string& query) {
    Opened opened;
    // A non-null start value that is no real address: arrayWasNull is true after a success only if
    // open itself wrote null. It must not be read or freed after a failure, hence the status
    // check.
    KalmoWord* items = reinterpret_cast<KalmoWord*>(1);
    opened.status = table_.open(performer_, query.c_str(), &opened.handle, &items, &opened.count);
    if (opened.status == 0) {
        opened.arrayWasNull = items == nullptr;
        if (items != nullptr) opened.items.assign(items, items + opened.count);
        // The array becomes the caller's on success. Its handles are copied out above, and freeing
        // null does nothing.
        std::free(items);
    }
    return opened;
}

int TestUser::close(KalmoWord query) { return table_.close(performer_, query, 0); }

// The three results come back through addresses passed as words, in the order data, size, release.
// An item that has left its query still gives status 0, with null data. The release routine is
// only handed on, not called.
Accessed TestUser::access(KalmoWord item) {
    Accessed accessed;
    const int status =
        table_.access(performer_, item, 0, reinterpret_cast<KalmoWord>(&accessed.data),
                      reinterpret_cast<KalmoWord>(&accessed.size),
                      reinterpret_cast<KalmoWord>(&accessed.release));
    EXPECT_EQ(status, 0);
    return accessed;
}

int TestUser::modify(KalmoWord item, const char* attribute) {
    return table_.modify(performer_, item, reinterpret_cast<KalmoWord>(attribute), 0, 0);
}

int TestUser::remove(KalmoWord item) { return table_.deleteItem(performer_, item, 0); }

int TestUser::compare(KalmoWord a, KalmoWord b) { return table_.compare(performer_, a, b); }

std::vector<Notification> TestUser::notifications() const {
    std::lock_guard<std::mutex> hold(mutex_);
    // Returns a copy made under the lock, so a test can walk it while further notifications are
    // recorded.
    return notifications_;
}

void TestUser::clear() {
    std::lock_guard<std::mutex> hold(mutex_);
    notifications_.clear();
}

int TestUser::onNotification(Performer* user, KalmoWord query, KalmoWord item, KalmoWord detail,
                             KalmoWord kind) {
    // The function is static, and the context set in the constructor leads back to the user.
    auto* self = reinterpret_cast<TestUser*>(user->context);
    const char* text = reinterpret_cast<const char*>(detail);
    // Copies the text, so the record outlives the call. Null becomes "(null)", which keeps it
    // apart from an empty detail.
    const Notification note{query, item, text != nullptr ? text : "(null)", kind};
    {
        // The lock covers only the recording. onNotify may delete a map or close a query, and a
        // deletion notifies this user again on the way; the mutex is not recursive, so holding it
        // would block there.
        std::lock_guard<std::mutex> hold(self->mutex_);
        self->notifications_.push_back(note);
    }
    if (self->onNotify) self->onNotify(note);
    return 0;
}

int TestUser::onBroadcast(Performer*) { return 0; }

// ---- helpers -------------------------------------------------------------------------------

ReceiverRecord positionRecord(std::uint32_t flags, std::int64_t longitude, std::int64_t latitude) {
    // Fields not set below stay zero.
    ReceiverRecord record{};
    record.kind = 1;
    record.flags = flags;
    record.longitude = longitude;
    record.latitude = latitude;
    return record;
}

std::string writeBmp(const std::string& path, int width, int height) {
    // Colours follow the position, blue from the column and green from the row. Only the low byte
    // counts, so column 256 has the blue of column 0.
    return orvik_test::writeBmp(path, width, height, 0, [](int x, int y, unsigned char* bgr) {
        bgr[0] = static_cast<unsigned char>(x);
        bgr[1] = static_cast<unsigned char>(y);
        bgr[2] = 0x80;
    });
}

CalibrationSample* sampleAt(MapPayload* map, int index) {
    // Position 1 is the start of the list, so index 0 takes no step. The index must be below the
    // list's length; nothing here checks it.
    ListIndex i = listCreateIndex(map->calibrationSamples, 1);
    while (index-- > 0) listIndexInc(&i);
    return reinterpret_cast<CalibrationSample*>(listAt(map->calibrationSamples, i));
}

void setSample(CalibrationSample* sample, std::int64_t mx, std::int64_t my, std::int64_t wx,
               std::int64_t wy) {
    // Changes only the points. The map's factors and rectangle follow after a modify of
    // "calibration".
    geometrySetScalar(&sample->mapPoint.header, 0, mx);
    geometrySetScalar(&sample->mapPoint.header, 1, my);
    geometrySetScalar(&sample->worldPoint.header, 0, wx);
    geometrySetScalar(&sample->worldPoint.header, 1, wy);
}

// Only ASCII passes through. Any other UTF-16 unit becomes one '?', so a character outside the
// basic plane gives two. Null gives an empty string.
std::string toUtf8(const char16_t* text) {
    std::string out;
    for (; text != nullptr && *text != u'\0'; ++text) {
        if (*text < 0x80) {
            out += static_cast<char>(*text);
        } else {
            out += '?';
        }
    }
    return out;
}

// ---- DatabaseTest ----------------------------------------------------------------------------

void DatabaseTest::SetUpTestSuite() {
    // Static, so the suites of one process share a single folder. The variable is set before
    // platformInitialise, so the platform starts with it in place.
    static const std::string runtime = orvik_test::folderRemovedAtExit("database-runtime");
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    // The test thread plays the user-interface thread, as the shell's start-up thread does.
    ASSERT_EQ(platformInitialise(), 0);
}

void DatabaseTest::SetUp() {
    // mkdtemp writes the final name into this array, so it cannot be a literal. The name is copied
    // into scratch because the array ends with this function.
    char pattern[] = "/tmp/database-test-XXXXXX";
    const char* made = mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    scratch = made;
    standIn = std::make_unique<StandIn>();
    ASSERT_TRUE(standIn->ok());
}

void DatabaseTest::TearDown() {
    // The Database stops while its position source is still there to be closed.
    if (database != nullptr && standIn) {
        EXPECT_EQ(standIn->unload(database), 0);
    }
    users.clear();
    source.reset();
    standIn.reset();
    std::error_code ignored;
    // The overload with an error code does not throw, so a folder that cannot be removed does not
    // fail the test.
    std::filesystem::remove_all(scratch, ignored);
}

void DatabaseTest::startDatabase() {
    // The source must be present before the Database starts, because the start opens it; the last
    // check counts exactly one opening.
    source = std::make_unique<orvik_standin::PositionSource>(standIn->instance(Kind::passing));
    ASSERT_TRUE(source->ok());
    ASSERT_EQ(standIn->load("Database", &database), 0);
    ASSERT_NE(database, nullptr);
    ASSERT_NE(standIn->join(database, Kind::events).performer, nullptr);
    // The Database takes role 1 here, opposite the test users in role 0.
    ASSERT_NE(standIn->join(database, Kind::sharing, {1}).performer, nullptr);
    ASSERT_NE(standIn->join(database, Kind::passing, {0}).performer, nullptr);
    ASSERT_NE(standIn->join(database, Kind::persistence, {2}).performer, nullptr);
    // Started only after all four joins have succeeded.
    ASSERT_EQ(standIn->startComponent(database), 0);
    ASSERT_EQ(source->opens(), 1);
}

void DatabaseTest::restartDatabase() {
    ASSERT_EQ(standIn->unload(database), 0);
    // Cleared at once, so that TearDown does not unload it a second time if a later step fails.
    database = nullptr;
    // References from addUser and pointers to maps end here. The scratch folder stays, so pictures
    // and their side files can be loaded again.
    users.clear();
    source.reset();
    standIn = std::make_unique<orvik_standin::StandIn>();
    ASSERT_TRUE(standIn->ok());
    startDatabase();
}

TestUser& DatabaseTest::addUser(const char* name) {
    // Held by pointer, so the returned reference stays valid when more users are added.
    users.push_back(std::make_unique<TestUser>(standIn->instance(Kind::sharing), name));
    EXPECT_NE(users.back()->performer(), nullptr);
    return *users.back();
}

DatabaseTest::ViewAndList DatabaseTest::loadTwoMapsForViewAndList() {
    TestUser& view = addUser("View");
    TestUser& list = addUser("List");
    EXPECT_EQ(loadPicture("a.bmp", 4, 4), 0);
    EXPECT_EQ(loadPicture("b.bmp", 4, 4), 0);
    // Braces evaluate from left to right, so the view's query is opened before the list's. Both
    // open after the loads and so start with two items.
    return {view, list, view.open("database:/map"), list.open("database:/map?select=name:string")};
}

KalmoWord DatabaseTest::loadMap(const std::string& mapSource) {
    // The Database answers on the sending thread, so the signal is set already.
    const orvik_test::MapLoad load = orvik_test::requestMapLoad(*standIn, mapSource, 0);
    EXPECT_TRUE(load.answered) << "the sync signal was not set";
    return load.result;
}

std::string DatabaseTest::picture(const std::string& name, int width, int height) const {
    return writeBmp(scratch + "/" + name, width, height);
}

KalmoWord DatabaseTest::loadPicture(const std::string& name, int width, int height) {
    // The file has to exist before the load reads it.
    picture(name, width, height);
    return loadMap(fileUrl(name));
}

Performer* DatabaseTest::persistencePerformer() const {
    return componentRecordOf(database)->persistencePerformer;
}

int DatabaseTest::saveDirect(std::string& bytes) {
    // Reached through the component's own record, so the Database must be loaded and joined to
    // persistence.
    Performer* performer = persistencePerformer();
    auto* data = static_cast<PersistencePerformerData*>(performer->data);
    char* text = nullptr;
    const int status = data->participant->saveHandler(performer, &text);
    bytes.clear();
    // One byte more than strlen keeps the terminating zero in the result. If the handler gives no
    // text, the result is empty.
    if (text != nullptr) bytes.assign(text, std::strlen(text) + 1);
    std::free(text);
    return status;
}

int DatabaseTest::restoreDirect(const char* text) {
    Performer* performer = persistencePerformer();
    auto* data = static_cast<PersistencePerformerData*>(performer->data);
    // The handler gets plain zero-terminated text, so the c_str() of a string filled by saveDirect
    // can be passed as it is.
    return data->participant->restoreHandler(performer, text);
}

} // namespace database_tests
