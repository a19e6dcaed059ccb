// The three interactions as the shell wires them, with real components made by the framework:
// a position piped from the positioning component reaches the database, which tells the map
// view through sharing; the profile goes round through a file-device component.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kalmo/component.h"
#include "kalmo/control.h"
#include "kalmo/passing.h"
#include "kalmo/persistence.h"
#include "kalmo/sharing.h"

namespace {

// Joins four small components to passing, sharing and persistence instances and checks what
// travels between them. The join callbacks write handlers into the performers' tables; being
// captureless lambdas, those handlers record and answer through the World that a global pointer
// names. The fixture makes the instances first, then the shell's performers, then the components,
// and takes them down starting from the components. One test pipes a block through the database's
// sink handler and expects notifications at the map view; the other saves a profile into memory,
// edits it and restores it.
struct World {
    Performer* nimbra = nullptr;
    Performer* database = nullptr;
    Performer* tavlo = nullptr;
    Performer* felmar = nullptr;
    std::string openedSpecification;
    Performer* queryUser = nullptr;
    KalmoWord queryHandle = 0;
    std::vector<std::vector<KalmoWord>> notifications;         // tavlo's: query, item, detail, kind
    std::map<std::string, std::optional<std::string>> profile; // felmar's storage
    std::vector<std::string> restoredByNimbra;
};
// Points at the fixture's state from SetUp until the end of TearDown. Handlers dereference it
// without a check, so they may run only in between.
World* world = nullptr;

// Uses malloc because whoever receives a handler's text releases it with std::free. The extra byte
// is for the terminator: "port=4;\n" has 8 characters and takes 9 bytes.
char* copyText(const char* text) {
    char* copy = static_cast<char*>(std::malloc(std::strlen(text) + 1));
    std::strcpy(copy, text);
    return copy;
}

// The callback finds the performer's tables already in place behind performer->data and replaces
// single handlers, so the others keep what they held. An interaction it does not know still
// answers 0.
int nimbraJoin(const char* interaction, Performer* performer) {
    if (std::strcmp(interaction, "dataTransportByPassing") == 0) {
        auto* data = static_cast<DataTransportByPassingPerformerData*>(performer->data);
        data->source->openHandler = [](Performer*, const char* specification, KalmoWord* handle) {
            world->openedSpecification = specification;
            *handle = 3;
            return 0;
        };
    } else if (std::strcmp(interaction, "persistence") == 0) {
        // A save uses this name as the section key and reads it at that moment, so it has to be
        // set before the first save. The literal needs no owner.
        performer->name = "nimbraPersistence";
        auto* data = static_cast<PersistencePerformerData*>(performer->data);
        data->participant->saveHandler = [](Performer*, char** text) {
            *text = copyText("port=1;baudrate=4800;\n");
            return 0;
        };
        // A null text is recorded as "(null)", because a std::string cannot be built from a null
        // pointer.
        data->participant->restoreHandler = [](Performer*, const char* text) {
            world->restoredByNimbra.push_back(text ? text : "(null)");
            return 0;
        };
    }
    return 0;
}

int databaseJoin(const char* interaction, Performer* performer) {
    if (std::strcmp(interaction, "dataTransportByPassing") == 0) {
        auto* data = static_cast<DataTransportByPassingPerformerData*>(performer->data);
        // Turns one piped block into two notifications. The query must already be open, since the
        // user and the handle come from what the provider's openHandler stored.
        data->sink->pipeHandler = [](Performer* sink, KalmoWord, const void* block, int length) {
            // The handler is given the passing performer, while the notify entry takes the
            // component, so the owner is looked up first.
            Performer* database = componentGetComponent(sink);
            // The length is checked before the block is read; 56 is the size of the record the
            // test pipes.
            if (database != world->database || length != 56) return -5;
            // Read as unsigned so that a byte above 127 is not sign-extended: 200 stays item 200.
            KalmoWord item = static_cast<const unsigned char*>(block)[0];
            componentDataTransportBySharingNotify(database, world->queryUser, world->queryHandle,
                                                  item, 0, 3);
            componentDataTransportBySharingNotify(database, world->queryUser, world->queryHandle,
                                                  item, 0, 4);
            return 0;
        };
    } else if (std::strcmp(interaction, "dataTransportBySharing") == 0) {
        auto* data = static_cast<DataTransportBySharingPerformerData*>(performer->data);
        data->provider->openHandler = [](Performer*, Performer* user, const char*,
                                         KalmoWord* handle, KalmoWord** items, int* count) {
            // Remembered for the pipe handler, which has no other way to learn who opened the
            // query.
            world->queryUser = user;
            // 17 goes both to the caller and into the world, so the notifications later carry the
            // same query number the user was given.
            world->queryHandle = *handle = 17;
            *items = static_cast<KalmoWord*>(std::malloc(sizeof(KalmoWord)));
            (*items)[0] = 1;
            *count = 1;
            return 0;
        };
    } else if (std::strcmp(interaction, "persistence") == 0) {
        // Only the name changes here; the save and restore handlers stay the defaults, and the
        // expected profile has this section without text.
        performer->name = "databasePersistence";
    }
    return 0;
}

int tavloJoin(const char* interaction, Performer* performer) {
    // For persistence nothing is touched, so the name the performer was made with becomes its
    // section key.
    if (std::strcmp(interaction, "dataTransportBySharing") == 0) {
        auto* data = static_cast<DataTransportBySharingPerformerData*>(performer->data);
        data->user->notificationHandler = [](Performer*, KalmoWord query, KalmoWord item,
                                             KalmoWord detail, KalmoWord kind) {
            world->notifications.push_back({query, item, detail, kind});
            return 0;
        };
    }
    return 0;
}

// The file device keeps the profile in memory; its participant side keeps the defaults.
int felmarJoin(const char* interaction, Performer* performer) {
    if (std::strcmp(interaction, "persistence") == 0) {
        performer->name = "felmarPersistence";
        auto* data = static_cast<PersistencePerformerData*>(performer->data);
        // The save releases the texts once this returns, so names and texts are copied into the
        // map.
        data->device->write = [](Performer*, const char*, const char* const* names,
                                 const char* const* texts, int count) {
            // Each write replaces the whole profile, so sections of an earlier save do not linger.
            world->profile.clear();
            // Null becomes nullopt, which keeps "no text" apart from an empty text. The map sorts
            // by name, so the order of the sections is not kept.
            for (int i = 0; i < count; ++i)
                world->profile[names[i]] =
                    texts[i] ? std::optional<std::string>(texts[i]) : std::nullopt;
            return 0;
        };
        // Both arrays and each string are malloc'd separately because the restore takes them over
        // and frees them one by one.
        data->device->read = [](Performer*, const char*, char*** names, char*** texts, int* count) {
            const int n = static_cast<int>(world->profile.size());
            *names = static_cast<char**>(std::calloc(n + 1, sizeof(char*)));
            *texts = static_cast<char**>(std::calloc(n + 1, sizeof(char*)));
            int i = 0;
            // A section stored without text is read back as an empty string, not as null.
            for (const auto& [name, text] : world->profile) {
                (*names)[i] = copyText(name.c_str());
                (*texts)[i] = copyText(text ? text->c_str() : "");
                ++i;
            }
            *count = n;
            return 0;
        };
    }
    return 0;
}

int allowDestroy(Performer*) { return 0; }

class TransportComponents : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes first because the handlers installed further down reach their records through this
        // pointer.
        world = &state;
        // A failing ASSERT leaves SetUp at once and skips the test body, but TearDown still runs.
        ASSERT_EQ(initConcurrency(), 0);
        ASSERT_EQ(initInteractionManagement(), 0);
        control = produceInteractionInstance("componentCtrlAndConf", 0);
        passing = produceInteractionInstance("dataTransportByPassing", 0);
        sharing = produceInteractionInstance("dataTransportBySharing", 0);
        persistence = produceInteractionInstance("persistence", 0);
        ASSERT_TRUE(control && passing && sharing && persistence);

        shellPassing = generateDataTransportByPassingPerformer(
            passing, "AppMainDataTransportByPassingPerformer", 0, nullptr, nullptr,
            &passingController);
        shellSharing = generateDataTransportBySharingPerformer(
            sharing, "AppMainDataTransportBySharingPerformer", 0, nullptr, nullptr,
            &sharingController);
        // This call fills the initiator table with the save and restore functions that the profile
        // test calls through it.
        shellPersistence = generatePersistencePerformer(persistence, "AppMainPersistencePerformer",
                                                        0, &initiator, nullptr, &shellParticipant);
        ASSERT_EQ(registerPerformer(passing, 2, shellPassing), 0);
        ASSERT_EQ(registerPerformer(sharing, 2, shellSharing), 0);
        // Registered only as the initiator. It has a participant table too, but a save walks role
        // 2, so the expected profile has no section for the shell.
        ASSERT_EQ(registerPerformer(persistence, 0, shellPersistence), 0);

        // In the shell's loading order, with the shell's role lists.
        state.nimbra = component(nimbraJoin, {{passing, {1}}, {persistence, {2}}});
        // Felmar has to come after nimbra: both ask for passing role 1, and the test expects the
        // later one to be refused. The empty list takes whatever roles its join offers.
        state.felmar = component(felmarJoin, {{passing, {1}}, {persistence, {}}});
        state.database =
            component(databaseJoin, {{sharing, {1}}, {passing, {0}}, {persistence, {2}}});
        state.tavlo = component(tavloJoin, {{sharing, {0}}, {persistence, {2}}});
    }
    // Performers leave before their components are destroyed, and the instances are dumped once no
    // performer is left in them.
    void TearDown() override {
        for (auto& [component, performer] : joined) {
            auto* table =
                static_cast<ComponentCtrlAndConfPerformerData*>(component->data)->component;
            EXPECT_EQ(table->leave(component, performer), 0);
        }
        for (Performer* component : components) EXPECT_EQ(destroyComponent(component), 0);
        deleteDataTransportByPassingPerformer(passing, shellPassing);
        deleteDataTransportBySharingPerformer(sharing, shellSharing);
        deletePersistencePerformer(persistence, shellPersistence);
        for (InteractionInstance* instance : {control, passing, sharing, persistence})
            EXPECT_EQ(dumpInteractionInstance(instance), 0);
        // The state is a member of the fixture and dies with it, so the global must not go on
        // pointing there.
        world = nullptr;
    }

    struct Join {
        InteractionInstance* instance;
        std::vector<int> roles; // empty: the roles the component offers
    };
    // Makes one component, joins it to each interaction in list order and registers the resulting
    // performers. It uses EXPECT because gtest's ASSERT macros need a function returning void,
    // hence the explicit null checks.
    Performer* component(ComponentJoinCallback join, std::vector<Join> joins) {
        Performer* component = createComponent(control, join, allowDestroy);
        EXPECT_NE(component, nullptr);
        if (!component) return nullptr;
        // Recorded before the joins, so TearDown destroys the component even when a join fails.
        components.push_back(component);
        auto* table = static_cast<ComponentCtrlAndConfPerformerData*>(component->data)->component;
        for (const Join& j : joins) {
            const int* offered = nullptr;
            int offeredCount = 0;
            Performer* performer = table->join(component, j.instance, &offered, &offeredCount);
            EXPECT_NE(performer, nullptr);
            if (!performer) continue;
            joined.emplace_back(component, performer);
            std::vector<int> roles = j.roles;
            if (roles.empty()) roles.assign(offered, offered + offeredCount);
            // The answers are kept, not checked, because one refusal is expected; they stand in
            // the order the roles were asked for.
            for (int role : roles)
                registrations[performer].push_back(registerPerformer(j.instance, role, performer));
        }
        return component;
    }

    World state;
    InteractionInstance* control = nullptr;
    InteractionInstance* passing = nullptr;
    InteractionInstance* sharing = nullptr;
    InteractionInstance* persistence = nullptr;
    // The performers are given the addresses of these tables, so the tables live in the fixture
    // and outlast them.
    DataTransportByPassingControllerTable passingController{};
    DataTransportBySharingControllerTable sharingController{};
    PersistenceInitiatorTable initiator{};
    PersistenceParticipantTable shellParticipant{};
    Performer* shellPassing = nullptr;
    Performer* shellSharing = nullptr;
    Performer* shellPersistence = nullptr;
    std::vector<Performer*> components;
    // Pairs of component and performer, in joining order, for the leave calls in TearDown.
    std::vector<std::pair<Performer*, Performer*>> joined;
    std::map<Performer*, std::vector<int>> registrations;
};

class PassingComponentsTest : public TransportComponents {};
class PersistenceComponentsTest : public TransportComponents {};

TEST_F(PassingComponentsTest, PositionReachesTheMapViewThroughTheDatabase) {
    // The file device asked for the source role after the positioning component: refused.
    auto* felmarRecord = componentRecordOf(state.felmar);
    EXPECT_EQ(registrations[felmarRecord->passingPerformer], std::vector<int>{kalmoRoleFull});

    KalmoWord channel = 0;
    // The database opens, and nimbra's openHandler answers: it records the specification and hands
    // out channel 3.
    ASSERT_EQ(
        componentDataTransportByPassingOpen(state.database, "positioning:/position", &channel), 0);
    EXPECT_EQ(state.openedSpecification, "positioning:/position");
    EXPECT_EQ(channel, 3);
    // Handlers the positioning component did not write keep their defaults.
    char* text = reinterpret_cast<char*>(1);
    // The text starts as a non-null pointer, so finding null afterwards proves that the call
    // stored it.
    EXPECT_EQ(componentDataTransportByPassingGetControl(state.database, -1, &text), 0);
    EXPECT_EQ(text, nullptr);

    KalmoWord query = 0;
    KalmoWord* items = nullptr;
    int count = 0;
    // Has to precede the pipe, because this open stores the user and handle that the notifications
    // go to.
    ASSERT_EQ(
        componentDataTransportBySharingOpen(state.tavlo, "database:/lai", &query, &items, &count),
        0);
    std::free(items);
    EXPECT_EQ(state.queryUser, componentRecordOf(state.tavlo)->sharingPerformer);

    // The first byte is 42 and the other 55 are zero; the sink handler takes the item from that
    // first byte.
    unsigned char record[56] = {42};
    EXPECT_EQ(componentDataTransportByPassingPipe(state.nimbra, 0, record, 56), 0);
    // Each row is query 17, item 42, detail 0 and the kind, 3 before 4, as the sink handler sends
    // them.
    EXPECT_EQ(state.notifications,
              (std::vector<std::vector<KalmoWord>>{{17, 42, 0, 3}, {17, 42, 0, 4}}));
    EXPECT_EQ(componentDataTransportBySharingClose(state.tavlo, query), 0);
    EXPECT_EQ(componentDataTransportByPassingClose(state.database, channel), 0);
}

TEST_F(PersistenceComponentsTest, ProfileGoesRoundByPerformerName) {
    Performer* device = componentRecordOf(state.felmar)->persistencePerformer;
    // The in-memory device ignores the location, so no file is touched.
    ASSERT_EQ(initiator.save(shellPersistence, device, "file:///tmp/orvik.txt"), 0);
    const std::map<std::string, std::optional<std::string>> expected = {
        {"nimbraPersistence", "port=1;baudrate=4800;\n"},
        {"felmarPersistence", std::nullopt},
        {"databasePersistence", std::nullopt},
        {"ComponentPersistencePerformer", std::nullopt}, // the map view kept the default name
    };
    EXPECT_EQ(state.profile, expected);

    // Edited between save and restore, so the text that comes back can only be the device's, not a
    // copy left over from the save.
    state.profile["nimbraPersistence"] = "port=4;\n";
    ASSERT_EQ(initiator.restore(shellPersistence, device, "file:///tmp/orvik.txt"), 0);
    EXPECT_EQ(state.restoredByNimbra, std::vector<std::string>{"port=4;\n"});
}

} // namespace
