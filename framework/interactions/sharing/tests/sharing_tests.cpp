// The sharing interaction: user requests, open records, notifications, re-entry and signals.
#include <cstdlib>

#include "interaction_record.h"
#include "sharing_fixture.h"

using namespace sharing_tests;

namespace {

using Words = std::vector<KalmoWord>;
using Log = std::vector<std::string>;

TEST_F(SharingTest, InteractionRecordAndEmptyOpenRecords) {
    // Role 0 is where the tests below register users, role 1 the provider and role 2 the
    // controller. The -1 stands for the role in which they register several performers in one
    // instance.
    ASSERT_NO_FATAL_FAILURE(kalmo_test_support::expectInteractionRecord(
        interaction, "dataTransportBySharing", {-1, 1, 1}));
    EXPECT_TRUE(openRecords().empty());
    EXPECT_EQ(instance->start, &startInstance);
    // A null performer is answered with an error code and not dereferenced.
    EXPECT_EQ(deleteDataTransportBySharingPerformer(instance, nullptr), kalmoInvalid);
}

// The pass-through requests hand their words to the provider unchanged, under the mutex, and
// its answers back unchanged.
TEST_F(SharingTest, UserRequestsReachTheProvider) {
    auto [user, provider] = registeredUserAndProvider();
    Performer* u = user.performer;
    struct Case {
        const char* entry;
        std::function<int()> call;
        // The words the provider is expected to note. For delete that is the item 10 alone: the
        // trailing 0 of the call is not among them.
        Words words;
    };
    const std::vector<Case> cases = {
        {"access", [&] { return user.user.access(u, 1, 0, 3, 4, 5); }, {1, 0, 3, 4, 5}},
        {"getStatus", [&] { return user.user.getStatus(u, 6, 7); }, {6, 7}},
        {"modify", [&] { return user.user.modify(u, 8, 9, 0, 0); }, {8, 9, 0, 0}},
        {"delete", [&] { return user.user.deleteItem(u, 10, 0); }, {10}},
        {"compare", [&] { return user.user.compare(u, 11, 12); }, {11, 12}},
    };
    // Zero, a positive and a negative answer must all come back as they are, so the five requests
    // run three times, 15 calls in all.
    for (int answer : {0, 4, -5}) {
        for (const Case& c : cases) {
            // The records of calls append. Without clearing them, the words of getStatus would
            // follow those of access and the comparisons below would fail.
            provider.calls.log.clear();
            provider.calls.words.clear();
            provider.calls.underMutex.clear();
            provider.calls.status = answer;
            EXPECT_EQ(c.call(), answer) << c.entry;
            EXPECT_EQ(provider.calls.log, Log{c.entry});
            EXPECT_EQ(provider.calls.words, c.words) << c.entry;
            // One element means one handler call, and true means that the calling thread held the
            // instance mutex during it.
            EXPECT_EQ(provider.calls.underMutex, std::vector<bool>{true}) << c.entry;
        }
    }
}

// With role 1 empty, a request must fail by its return value alone, without a crash, a record or
// an array for the caller to free.
TEST_F(SharingTest, RequestsWithoutAProvider) {
    Participant& user = make("user", true, false, false);
    ASSERT_EQ(registerPerformer(instance, 0, user.performer), 0);
    Performer* u = user.performer;
    KalmoWord handle = 0;
    KalmoWord* items = nullptr;
    int count = 0;
    EXPECT_EQ(user.user.open(u, "database:/lai", &handle, &items, &count), -1);
    EXPECT_EQ(user.user.close(u, 1, 0), -1);
    EXPECT_EQ(user.user.access(u, 1, 0, 0, 0, 0), -1);
    EXPECT_EQ(user.user.getStatus(u, 0, 0), -1);
    EXPECT_EQ(user.user.modify(u, 1, 0, 0, 0), -1);
    EXPECT_EQ(user.user.deleteItem(u, 1, 0), -1);
    // Compare answers 0 where the other requests answer -1, even for item 1 against itself, so a
    // caller can't tell a missing provider from a provider that answers 0.
    EXPECT_EQ(user.user.compare(u, 1, 1), 0);
    EXPECT_TRUE(openRecords().empty());
    EXPECT_EQ(items, nullptr);
}

TEST_F(SharingTest, OpenRecordsTheHandleAndACopyOfTheItems) {
    auto [user, provider] = registeredUserAndProvider();
    provider.calls.nextHandle = 41;
    provider.calls.nextItems = {7, 8, 9};
    KalmoWord handle = 0;
    KalmoWord* items = nullptr;
    int count = 0;
    // Kept in a variable because the check on the provider's words compares the address of the
    // text, not its characters.
    const char* specification = "database:/map";
    EXPECT_EQ(user.user.open(user.performer, specification, &handle, &items, &count), 0);
    // The provider is told which user opened, through that user's own performer.
    EXPECT_EQ(provider.calls.openedBy, user.performer);
    EXPECT_EQ(provider.calls.words, Words{reinterpret_cast<KalmoWord>(specification)});
    ASSERT_EQ(count, 3);
    EXPECT_EQ(handle, 41);

    auto records = openRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->queryHandle, 41);
    ASSERT_EQ(records[0]->count, 3);
    // Two separate arrays: the caller frees one, the record keeps the other.
    EXPECT_NE(records[0]->items, items);
    items[0] = 0; // the caller owns its array; the framework's copy must not follow it
    std::free(items);
    // Read after the caller's array was changed and freed. A shared array would show 0, 8, 9 or be
    // a use after free.
    EXPECT_EQ(Words(records[0]->items, records[0]->items + 3), (Words{7, 8, 9}));

    // An empty result is recorded too.
    provider.calls.nextHandle = 42;
    provider.calls.nextItems.clear();
    EXPECT_EQ(user.user.open(user.performer, specification, &handle, &items, &count), 0);
    records = openRecords();
    ASSERT_EQ(records.size(), 2u);
    // Records stand in the order of the opens, so the new one is at index 1 behind handle 41.
    EXPECT_EQ(records[1]->queryHandle, 42);
    EXPECT_EQ(records[1]->count, 0);
}

TEST_F(SharingTest, FailedOpensAndClosesLeaveTheRecordsAlone) {
    auto [user, provider] = registeredUserAndProvider();
    KalmoWord handle = 0;
    KalmoWord* items = nullptr;
    int count = 0;

    // The provider is set up with a handle as well as an error, so the test shows that the
    // negative status alone keeps the open from being recorded.
    provider.calls.status = -5;
    provider.calls.nextHandle = 50;
    EXPECT_EQ(user.user.open(user.performer, "database:/x", &handle, &items, &count), -5);
    // Freeing works whether or not the failed open handed over an array, since free accepts null.
    std::free(items);
    EXPECT_TRUE(openRecords().empty());
    provider.calls.status = 0;
    // No record has handle 50 at this point. The close still goes to the provider, whose 0 comes
    // back, and there is nothing to remove.
    EXPECT_EQ(user.user.close(user.performer, 50, 0), 0);
    EXPECT_TRUE(openRecords().empty());

    // The provider still hands out handle 50, so this open leaves a record for the two closes that
    // follow.
    EXPECT_EQ(user.user.open(user.performer, "database:/lai", &handle, &items, &count), 0);
    std::free(items);
    provider.calls.status = -2;
    // The provider refused the close, so the handle counts as still open and its record has to
    // stay.
    EXPECT_EQ(user.user.close(user.performer, 50, 0), -2);
    ASSERT_EQ(openRecords().size(), 1u);
    provider.calls.status = 3; // a positive answer counts as success
    EXPECT_EQ(user.user.close(user.performer, 50, 0), 3);
    EXPECT_TRUE(openRecords().empty());
}

TEST_F(SharingTest, TwoOpensOfOneHandleAreClosedOneAtATime) {
    auto [user, provider] = registeredUserAndProvider();
    KalmoWord handle = 0;
    KalmoWord* items = nullptr;
    int count = 0;
    provider.calls.nextHandle = 60;
    // One item for the first open and two for the second: the handles are equal, so the item count
    // is what tells the records apart.
    provider.calls.nextItems = {1};
    ASSERT_EQ(user.user.open(user.performer, "database:/map", &handle, &items, &count), 0);
    std::free(items);
    provider.calls.nextItems = {2, 3};
    ASSERT_EQ(user.user.open(user.performer, "database:/map", &handle, &items, &count), 0);
    std::free(items);
    ASSERT_EQ(openRecords().size(), 2u);

    // One close takes away one record, the earliest with that handle. Removing every match would
    // leave the second close without its record.
    EXPECT_EQ(user.user.close(user.performer, 60, 0), 0);
    auto records = openRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->count, 2); // the later open is the one left
    EXPECT_EQ(user.user.close(user.performer, 60, 0), 0);
    EXPECT_TRUE(openRecords().empty());
}

// Notifications go to the addressed user only, in the order sent, with their four words.
TEST_F(SharingTest, NotificationsReachTheAddressedUserInOrder) {
    Participant& tavlo = make("tavlo", true, false, false);
    Participant& quillan = make("quillan", true, false, false);
    Participant& provider = make("provider", false, true, false);
    ASSERT_EQ(registerPerformer(instance, 0, tavlo.performer), 0);
    ASSERT_EQ(registerPerformer(instance, 0, quillan.performer), 0);
    ASSERT_EQ(registerPerformer(instance, 1, provider.performer), 0);
    Performer* p = provider.performer;
    EXPECT_EQ(provider.provider.notify(p, tavlo.performer, 1, 10, 0, 3), 0);
    EXPECT_EQ(provider.provider.notify(p, quillan.performer, 2, 20, 5, 1), 0);
    // Differs from the first notification in the last word alone, 4 instead of 3, which makes a
    // swapped order visible in the words.
    EXPECT_EQ(provider.provider.notify(p, tavlo.performer, 1, 10, 0, 4), 0);
    EXPECT_EQ(tavlo.calls.log, (Log{"notification", "notification"}));
    // The words of successive calls lie end to end: the first four belong to the first
    // notification, the next four to the second. The target performer is not among them.
    EXPECT_EQ(tavlo.calls.words, (Words{1, 10, 0, 3, 1, 10, 0, 4}));
    EXPECT_EQ(tavlo.calls.underMutex, (std::vector<bool>{true, true}));
    EXPECT_EQ(quillan.calls.words, (Words{2, 20, 5, 1}));
    EXPECT_TRUE(provider.calls.log.empty());
    // A target that is no user is not called at all.
    EXPECT_EQ(provider.provider.notify(p, nullptr, 1, 1, 1, 1), 0);
}

// The provider notifies from inside its modify handler and the user reads the item from inside
// its notification handler, all on one thread under the one instance mutex.
TEST_F(SharingTest, HandlersReenterTheInstanceOnTheSameThread) {
    auto [user, provider] = registeredUserAndProvider();
    // The modify handler below is a lambda without captures, so it reaches the two participants
    // through statics.
    static Participant* theUser;
    static Participant* theProvider;
    // Assigned and not initialised: a static's initialiser runs once per process, and a repeated
    // run of the test would keep pointers to participants already released.
    theUser = &user;
    theProvider = &provider;
    provider.provider.modifyHandler = [](Performer* p, KalmoWord item, KalmoWord, KalmoWord,
                                         KalmoWord) {
        // Noted before the notification goes out, so that "modify" precedes the nested "access" in
        // the provider's log.
        note(p, "modify", {item});
        theProvider->provider.notify(p, theUser->performer, 1, item, 0, 4);
        return 0;
    };
    // No call here answers -100, so a 0 afterwards proves that the notification handler ran and
    // that its access succeeded.
    int accessResult = -100;
    user.calls.onNotification = [&](Performer* u) {
        accessResult = theUser->user.access(u, 33, 0, 0, 0, 0);
    };
    // The calls nest: modify enters the provider, which notifies the user, which calls access,
    // which enters the provider again before modify returns. A mutex that its holder can't lock
    // again would hang here.
    EXPECT_EQ(user.user.modify(user.performer, 33, 0, 0, 0), 0);
    EXPECT_EQ(accessResult, 0);
    EXPECT_EQ(provider.calls.log, (Log{"modify", "access"}));
    EXPECT_EQ(user.calls.words, (Words{1, 33, 0, 4}));
}

TEST_F(SharingTest, SignalsReachTheController) {
    auto [user, provider] = registeredUserAndProvider();
    // A signal without a controller is dropped and not kept for later: the words checked at the
    // end hold 31 and 32 but not this 1.
    EXPECT_EQ(user.user.signal(user.performer, 1, 1), 0); // nobody there yet
    Participant& controller = make("controller", false, false, true);
    ASSERT_EQ(registerPerformer(instance, 2, controller.performer), 0);
    // The user's signal takes two words, of which the controller's handler notes one, so this call
    // adds a single 31.
    user.user.signal(user.performer, 31, 31);
    provider.provider.signal(provider.performer, 32);
    EXPECT_EQ(controller.calls.words, (Words{31, 32}));
    EXPECT_EQ(controller.calls.underMutex, (std::vector<bool>{true, true}));
}

TEST_F(SharingTest, BroadcastReachesEveryoneButTheController) {
    Participant& both = make("both", true, true, false);
    Participant& second = make("second", true, false, false);
    Participant& controller = make("controller", true, true, true);
    // One performer may hold two roles. This one takes the provider role first and then the user
    // role, and gets a broadcast call for each.
    ASSERT_EQ(registerPerformer(instance, 1, both.performer), 0);
    ASSERT_EQ(registerPerformer(instance, 0, both.performer), 0);
    // The controller is a user too, which lets the test show that the broadcast skips it even in
    // that role.
    ASSERT_EQ(registerPerformer(instance, 0, controller.performer), 0);
    ASSERT_EQ(registerPerformer(instance, 0, second.performer), 0);
    ASSERT_EQ(registerPerformer(instance, 2, controller.performer), 0);
    EXPECT_EQ(controller.controller.broadcast(controller.performer), 0);
    EXPECT_EQ(both.calls.log, (Log{"providerBroadcast", "userBroadcast"}));
    EXPECT_EQ(second.calls.log, Log{"userBroadcast"});
    EXPECT_TRUE(controller.calls.log.empty());
}

TEST_F(SharingTest, ComponentFunctionsGoThroughTheComponentsPerformer) {
    interaction_tests::FakeComponent component;
    // The handle's context word leads to the component's record, where the component functions
    // find the performer to act through. That field is still null, so the calls below give the
    // answers for a missing performer.
    Performer* c = &component.handle;
    KalmoWord handle = 0;
    KalmoWord* items = nullptr;
    int count = 0;
    EXPECT_EQ(componentDataTransportBySharingOpen(c, "database:/lai", &handle, &items, &count), -1);
    EXPECT_EQ(componentDataTransportBySharingClose(c, 1), -1);
    EXPECT_EQ(componentDataTransportBySharingAccess(c, 1, 0, 0, 0, 0), -1);
    EXPECT_EQ(componentDataTransportBySharingGetStatus(c, 0, 0), -1);
    EXPECT_EQ(componentDataTransportBySharingModify(c, 1, 0, 0, 0), -1);
    EXPECT_EQ(componentDataTransportBySharingDelete(c, 1), -1);
    EXPECT_EQ(componentDataTransportBySharingCompare(c, 1, 1), 0);
    // Unlike the requests, notify and signal report 0 when there is no performer to send through.
    EXPECT_EQ(componentDataTransportBySharingNotify(c, nullptr, 1, 1, 1, 1), 0);
    EXPECT_EQ(componentDataTransportBySharingSignal(c, 0, 1), 0);

    Participant& own = make("ComponentDataTransportBySharingPerformer", true, true, false);
    Participant& database = make("database", true, true, false);
    Participant& controller = make("controller", false, false, true);
    // From here on the same handle leads to a real performer. The framework would fill this field
    // in; the test does it by hand.
    component.record.sharingPerformer = own.performer;
    ASSERT_EQ(registerPerformer(instance, 0, own.performer), 0);
    ASSERT_EQ(registerPerformer(instance, 1, database.performer), 0);
    ASSERT_EQ(registerPerformer(instance, 2, controller.performer), 0);
    database.calls.nextItems = {5};
    // An answer of 1 differs from both the -1 and the 0 above, so each result below must come from
    // the database.
    database.calls.status = 1;
    EXPECT_EQ(componentDataTransportBySharingOpen(c, "database:/lai", &handle, &items, &count), 1);
    std::free(items);
    // The provider sees the component's sharing performer as the opener, not the component handle
    // passed in.
    EXPECT_EQ(database.calls.openedBy, own.performer);
    EXPECT_EQ(componentDataTransportBySharingAccess(c, 5, 0, 1, 2, 3), 1);
    EXPECT_EQ(componentDataTransportBySharingGetStatus(c, 0, 0), 1);
    EXPECT_EQ(componentDataTransportBySharingModify(c, 5, 6, 0, 0), 1);
    EXPECT_EQ(componentDataTransportBySharingDelete(c, 5), 1);
    EXPECT_EQ(componentDataTransportBySharingCompare(c, 5, 5), 1);
    // Closes the handle that the open stored. The answer 1 counts as success, so the record goes
    // and the list is empty afterwards.
    EXPECT_EQ(componentDataTransportBySharingClose(c, handle), 1);
    EXPECT_EQ(database.calls.log,
              (Log{"open", "access", "getStatus", "modify", "delete", "compare", "close"}));
    EXPECT_TRUE(openRecords().empty());

    // As a provider the component notifies the user it names.
    EXPECT_EQ(componentDataTransportBySharingNotify(c, database.performer, 9, 8, 7, 2), 0);
    // The words of the earlier requests are still in front, so the check looks at the last one.
    // The database is registered in role 1 alone, which shows that a target need not be registered
    // as a user.
    EXPECT_EQ(database.calls.words.back(), 2);
    EXPECT_EQ(database.calls.log.back(), "notification");

    EXPECT_EQ(componentDataTransportBySharingSignal(c, 0, 41), 0);
    EXPECT_EQ(componentDataTransportBySharingSignal(c, 1, 42), 0);
    // The selector takes 0 and 1. With 2 the call is refused before anything is sent, so 43 is
    // missing from the controller's words.
    EXPECT_EQ(componentDataTransportBySharingSignal(c, 2, 43), kalmoInvalid);
    EXPECT_EQ(controller.calls.words, (Words{41, 42}));
}

// Open records still held at the dump are released with the instance (the leak checker of
// the sanitizer run watches this).
TEST_F(SharingTest, DumpReleasesOpenRecords) {
    auto [user, provider] = registeredUserAndProvider();
    provider.calls.nextItems = {1, 2, 3, 4};
    for (int i = 0; i < 3; ++i) {
        KalmoWord handle = 0;
        KalmoWord* items = nullptr;
        int count = 0;
        ASSERT_EQ(user.user.open(user.performer, "database:/map", &handle, &items, &count), 0);
        // Frees the caller's array at once, so the framework's copies are what remains for the
        // dump to release.
        std::free(items);
    }
    ASSERT_EQ(openRecords().size(), 3u);
    // The performers go before the dump, because deleting one needs the living instance.
    for (auto& participant : participants)
        EXPECT_EQ(deleteDataTransportBySharingPerformer(instance, participant->performer), 0);
    // Emptied so that TearDown does not delete the same performers a second time.
    participants.clear();
    EXPECT_EQ(interaction->dump(instance), 0);
    // TearDown skips its own dump when the instance is null; otherwise it would dump a released
    // instance.
    instance = nullptr;
}

} // namespace
