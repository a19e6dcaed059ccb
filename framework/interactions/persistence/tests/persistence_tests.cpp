// Saving and restoring through a device: sections by performer name, and failures on the way.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "interaction_record.h"
#include "instance_probe.h"
#include "kalmo/persistence.h"

using namespace interaction_tests;

namespace {

// Runs save and restore against scripted performers. Each Party holds its tables, the answers its
// handlers give and a record of what they saw, and its address travels as the performer's context
// so that a handler can find it again. Participant handlers also add to a call log reached through
// a global pointer. The fixture supplies one initiator and one device; tests add participants,
// whose registration order is the order of the calls. Texts and arrays handed out are malloc'd,
// because save and restore free them.
char* copyText(const char* text) {
    char* copy = static_cast<char*>(std::malloc(std::strlen(text) + 1));
    std::strcpy(copy, text);
    return copy;
}

using Sections = std::vector<std::pair<std::string, std::optional<std::string>>>;

// A participant, a device or the initiator, with what its handlers saw.
struct Party {
    // A party has room for all three tables, but make passes on only those asked for, so one
    // performer can be device and participant at once.
    PersistenceInitiatorTable initiator{};
    PersistenceDeviceTable device{};
    PersistenceParticipantTable participant{};
    Performer* performer = nullptr;

    // participant
    std::optional<std::string> textToSave; // nullopt: stores null
    // Zero lets the operation go on; any other value is expected to end it and come back as its
    // answer.
    int saveAnswer = 0;
    int restoreAnswer = 0;
    int saves = 0;
    // An entry of nullopt is a call with null text, which differs from an empty list, where no
    // call came.
    std::vector<std::optional<std::string>> restored;
    // device
    std::string location;
    // A vector of pairs, not a map, so order and repeated names can be checked.
    Sections written;
    int writes = 0;
    int writeAnswer = 0;
    Sections toRead;
    int readAnswer = 0;
    // Overwritten by each handler call, so it tells about the latest one only.
    bool heldMutex = false;
};

// Lets the captureless handlers reach the fixture's call log; SetUp points it there before any
// handler can run.
std::vector<std::string>* order = nullptr;

// Undoes the cast in make. It works only for performers made there, and only while the Party stays
// at its address.
Party& partyOf(Performer* performer) { return *reinterpret_cast<Party*>(performer->context); }

void writeParticipantHandlers(PersistenceParticipantTable& table) {
    table.saveHandler = [](Performer* p, char** text) {
        Party& party = partyOf(p);
        ++party.saves;
        party.heldMutex = callerHoldsMutex(p->instance);
        order->push_back(std::string("save ") + p->name);
        *text = party.textToSave ? copyText(party.textToSave->c_str()) : nullptr;
        // The text is stored whatever the answer, so a failing save also has a text to release.
        return party.saveAnswer;
    };
    table.restoreHandler = [](Performer* p, const char* text) {
        Party& party = partyOf(p);
        party.heldMutex = callerHoldsMutex(p->instance);
        order->push_back(std::string("restore ") + p->name);
        party.restored.push_back(text ? std::optional<std::string>(text) : std::nullopt);
        return party.restoreAnswer;
    };
}

void writeDeviceHandlers(PersistenceDeviceTable& table) {
    table.write = [](Performer* p, const char* location, const char* const* names,
                     const char* const* texts, int count) {
        Party& party = partyOf(p);
        ++party.writes;
        party.heldMutex = callerHoldsMutex(p->instance);
        party.location = location;
        // Holds the latest write alone; the number of calls is counted in writes.
        party.written.clear();
        // Copied, because the save frees the texts after this call.
        for (int i = 0; i < count; ++i)
            party.written.emplace_back(
                names[i], texts[i] ? std::optional<std::string>(texts[i]) : std::nullopt);
        return party.writeAnswer;
    };
    table.read = [](Performer* p, const char* location, char*** names, char*** texts, int* count) {
        Party& party = partyOf(p);
        party.location = location;
        party.heldMutex = callerHoldsMutex(p->instance);
        // A failure is answered before the outputs are touched, so the caller has nothing to
        // release. The location has already been recorded by then.
        if (party.readAnswer != 0) return party.readAnswer;
        // One slot more than needed, so an empty list still allocates something; the loop leaves
        // that slot unset, and count does not include it.
        const int n = static_cast<int>(party.toRead.size());
        *names = static_cast<char**>(std::malloc(sizeof(char*) * (n + 1)));
        *texts = static_cast<char**>(std::malloc(sizeof(char*) * (n + 1)));
        for (int i = 0; i < n; ++i) {
            (*names)[i] = copyText(party.toRead[i].first.c_str());
            (*texts)[i] =
                party.toRead[i].second ? copyText(party.toRead[i].second->c_str()) : nullptr;
        }
        *count = n;
        return 0;
    };
}

class PersistenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(initConcurrency(), 0);
        order = &calls;
        interaction = persistenceInteractionInit();
        instance = produceFrom(interaction);
        ASSERT_NE(instance, nullptr);
        Party& shell = make("AppMainPersistencePerformer", true, false, false);
        initiator = &shell;
        ASSERT_EQ(registerPerformer(instance, 0, shell.performer), 0);
        Party& felmar = make("felmarPersistence", false, true, true);
        device = &felmar;
        // Felmar also has a participant table but is registered as a device only. A test that
        // wants its section registers it for role 2 as well.
        ASSERT_EQ(registerPerformer(instance, 1, felmar.performer), 0);
    }
    // Every performer is deleted before the instance is dumped, and the interaction is freed last
    // because its dump function is needed until then.
    void TearDown() override {
        for (auto& party : parties)
            EXPECT_EQ(deletePersistencePerformer(instance, party.performer), 0);
        EXPECT_EQ(interaction->dump(instance), 0);
        std::free(interaction); // made outside the registry, so ours to release
    }

    // Makes a performer without registering it. The reference stays good while more parties are
    // added, since emplace_back on a deque does not move its elements.
    Party& make(const char* name, bool initiatorTable, bool deviceTable, bool participantTable) {
        Party& party = parties.emplace_back();
        if (deviceTable) writeDeviceHandlers(party.device);
        if (participantTable) writeParticipantHandlers(party.participant);
        // The party's own address is the context, which is how partyOf gets back from a performer
        // to its script.
        party.performer = generatePersistencePerformer(
            instance, name, reinterpret_cast<KalmoWord>(&party),
            initiatorTable ? &party.initiator : nullptr, deviceTable ? &party.device : nullptr,
            participantTable ? &party.participant : nullptr);
        EXPECT_NE(party.performer, nullptr);
        return party;
    }
    Party& participant(const char* name) {
        Party& party = make(name, false, false, true);
        EXPECT_EQ(registerPerformer(instance, 2, party.performer), 0);
        return party;
    }
    // Goes through the function pointer that generatePersistencePerformer wrote into the initiator
    // table.
    int save() {
        return initiator->initiator.save(initiator->performer, device->performer, location);
    }
    int restore() {
        return initiator->initiator.restore(initiator->performer, device->performer, location);
    }

    // No file is opened here; the device handlers only record this text for comparison.
    const char* location = "file:///home/user/Documents/orvik.txt";
    Interaction* interaction = nullptr;
    InteractionInstance* instance = nullptr;
    // A vector would move the parties as it grew and leave contexts and table addresses pointing
    // at freed memory.
    std::deque<Party> parties;
    std::vector<std::string> calls;
    Party* initiator = nullptr;
    Party* device = nullptr;
};

TEST_F(PersistenceTest, InteractionRecordAndPerformers) {
    // A fatal failure inside the helper would only return from the helper; this macro makes it end
    // the test as well.
    ASSERT_NO_FATAL_FAILURE(
        kalmo_test_support::expectInteractionRecord(interaction, "persistence", {1, -1, -1}));
    EXPECT_EQ(instance->stateWord, 0);
    EXPECT_NE(initiator->initiator.save, nullptr);
    EXPECT_NE(initiator->initiator.restore, nullptr);
    auto* data = static_cast<PersistencePerformerData*>(device->performer->data);
    EXPECT_EQ(data->initiator, nullptr);
    // Compares addresses: the performer must refer to the party's own table, not to a copy.
    EXPECT_EQ(data->device, &device->device);
    EXPECT_EQ(data->participant, &device->participant);
    EXPECT_EQ(deletePersistencePerformer(instance, nullptr), kalmoInvalid);
}

// Sections are keyed by performer name, in registration order, under the name the owner gave
// last; a participant with nothing to save still gets its section, without text.
TEST_F(PersistenceTest, SaveCollectsOneSectionPerParticipant) {
    Party& nimbra = participant("ComponentPersistencePerformer");
    // Renamed after registration, so the expected key shows that the name is read when the save
    // runs.
    nimbra.performer->name = "nimbraPersistence";
    nimbra.textToSave = "port=1;baudrate=4800;\n";
    Party& felmar = *device;
    // The same performer now holds two roles, so the device is asked for a section of its own
    // before it writes. It has no text to save and yields null.
    ASSERT_EQ(registerPerformer(instance, 2, felmar.performer), 0);
    Party& database = participant("databasePersistence");
    database.textToSave = "map=a\nmap=b\n";
    EXPECT_EQ(save(), 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"save nimbraPersistence", "save felmarPersistence",
                                               "save databasePersistence"}));
    EXPECT_EQ(device->writes, 1);
    EXPECT_EQ(device->location, location);
    const Sections expected = {{"nimbraPersistence", "port=1;baudrate=4800;\n"},
                               {"felmarPersistence", std::nullopt},
                               {"databasePersistence", "map=a\nmap=b\n"}};
    EXPECT_EQ(device->written, expected);
    EXPECT_TRUE(device->heldMutex);
    EXPECT_TRUE(nimbra.heldMutex);
}

// No participants still means one write with a count of 0, so the device gets to replace an
// earlier set with an empty one.
TEST_F(PersistenceTest, SaveWithoutParticipantsWritesAnEmptySet) {
    EXPECT_EQ(save(), 0);
    EXPECT_EQ(device->writes, 1);
    EXPECT_TRUE(device->written.empty());
}

// One case: the middle participant's answer, the device's answer, what save should answer and how
// often the device should be called.
struct SaveFailure {
    int saveAnswer;
    int writeAnswer;
    int expected;
    int writes;
};

// gtest finds this by argument lookup and uses it to show a case by its answers instead of its raw
// bytes.
void PrintTo(const SaveFailure& c, std::ostream* out) {
    *out << "participant " << c.saveAnswer << ", device " << c.writeAnswer;
}

class PersistenceSaveFailureTest : public PersistenceTest,
                                   public ::testing::WithParamInterface<SaveFailure> {};

// The first participant that answers non-zero ends the save before the device is called; a
// failing device's answer is the save's.
TEST_P(PersistenceSaveFailureTest, FirstFailureEndsTheSave) {
    const SaveFailure& c = GetParam();
    // Three participants stand before, at and after the failure, so the test can tell where the
    // walk stopped.
    participant("tavloPersistence").textToSave = "scale=1000\n";
    Party& failing = participant("databasePersistence");
    failing.textToSave = "half written";
    failing.saveAnswer = c.saveAnswer;
    Party& after = participant("nimbraPersistence");
    device->writeAnswer = c.writeAnswer;
    EXPECT_EQ(save(), c.expected);
    EXPECT_EQ(device->writes, c.writes);
    // The last participant is asked only if the middle one answered 0: 1 save for {0, -5, -5, 1},
    // none for {-1, 0, -1, 0}.
    EXPECT_EQ(after.saves, c.saveAnswer == 0 ? 1 : 0);
}

// The case with 3 shows that a positive answer counts as a failure too. In the last two the
// participants succeed and the device is reached once.
INSTANTIATE_TEST_SUITE_P(PersistenceAnswers, PersistenceSaveFailureTest,
                         ::testing::Values(SaveFailure{-1, 0, -1, 0}, SaveFailure{-10, 0, -10, 0},
                                           SaveFailure{3, 0, 3, 0}, SaveFailure{0, -5, -5, 1},
                                           SaveFailure{0, -1, -1, 1}));

TEST_F(PersistenceTest, RestoreHandsEachParticipantItsSection) {
    Party& nimbra = participant("nimbraPersistence");
    Party& tavlo = participant("tavloPersistence");
    Party& database = participant("databasePersistence");
    // Holds a name nobody has and tavlo twice; the first of the two, "scale=2000\n", is the one
    // that must arrive.
    device->toRead = {{"otherPersistence", "ignored\n"},
                      {"tavloPersistence", "scale=2000\n"},
                      {"nimbraPersistence", "port=2;\n"},
                      {"tavloPersistence", "scale=3000\n"}};
    EXPECT_EQ(restore(), 0);
    EXPECT_EQ(device->location, location);
    // Nimbra comes first although the device lists tavlo earlier, because the restore follows
    // registration order.
    EXPECT_EQ(calls,
              (std::vector<std::string>{"restore nimbraPersistence", "restore tavloPersistence"}));
    EXPECT_EQ(nimbra.restored, (std::vector<std::optional<std::string>>{"port=2;\n"}));
    EXPECT_EQ(tavlo.restored, (std::vector<std::optional<std::string>>{"scale=2000\n"}));
    // No section bears its name, so its handler is not called at all, not even with null.
    EXPECT_TRUE(database.restored.empty());
    EXPECT_TRUE(tavlo.heldMutex);
    EXPECT_TRUE(device->heldMutex);
}

// Names are compared whole and with their letter case.
TEST_F(PersistenceTest, RestoreMatchesWholeNamesExactly) {
    Party& tavlo = participant("tavloPersistence");
    // Three near misses come before the exact name: another case, a prefix and a longer name.
    // Accepting one of them would deliver its text instead of null.
    device->toRead = {{"TavloPersistence", "a\n"},
                      {"tavlo", "b\n"},
                      {"tavloPersistenceX", "c\n"},
                      {"tavloPersistence", std::nullopt}};
    EXPECT_EQ(restore(), 0);
    // One entry holding nullopt: a section without text still leads to a call, with a null text.
    EXPECT_EQ(tavlo.restored, (std::vector<std::optional<std::string>>{std::nullopt}));
}

TEST_F(PersistenceTest, DeviceFailuresEndTheRestoreUntouched) {
    Party& tavlo = participant("tavloPersistence");
    device->toRead = {{"tavloPersistence", "scale=2000\n"}};
    // Each of the device's answers must come back unchanged, not folded into one general failure.
    for (int answer : {-9, -5, -2, -1}) {
        device->readAnswer = answer;
        EXPECT_EQ(restore(), answer);
    }
    EXPECT_TRUE(tavlo.restored.empty());

    // Reading successfully but finding no sections is no failure: the answer is 0 and no
    // participant is called.
    device->readAnswer = 0;
    device->toRead.clear();
    EXPECT_EQ(restore(), 0);
    EXPECT_TRUE(calls.empty());
}

TEST_F(PersistenceTest, AFailingParticipantEndsTheRestore) {
    Party& nimbra = participant("nimbraPersistence");
    Party& database = participant("databasePersistence");
    Party& tavlo = participant("tavloPersistence");
    nimbra.restoreAnswer = 0;
    database.restoreAnswer = -10;
    // Listed in the reverse of the registration order, so stopping at the database while nimbra is
    // served shows which order the walk takes.
    device->toRead = {
        {"tavloPersistence", "t\n"}, {"databasePersistence", "d\n"}, {"nimbraPersistence", "n\n"}};
    EXPECT_EQ(restore(), -10);
    // Nimbra was served before the failure and keeps its text; the database itself was called
    // once, and tavlo after it was not reached.
    EXPECT_EQ(nimbra.restored.size(), 1u);
    EXPECT_EQ(database.restored.size(), 1u);
    EXPECT_TRUE(tavlo.restored.empty());
}

TEST_F(PersistenceTest, ANullDeviceIsRefused) {
    participant("tavloPersistence");
    EXPECT_EQ(initiator->initiator.save(initiator->performer, nullptr, location), kalmoInvalid);
    EXPECT_EQ(initiator->initiator.restore(initiator->performer, nullptr, location), kalmoInvalid);
    // A performer without a device table is no device either.
    EXPECT_EQ(initiator->initiator.save(initiator->performer, initiator->performer, location),
              kalmoInvalid);
    // The refusal comes before any participant is asked, so the log stays empty.
    EXPECT_TRUE(calls.empty());
}

} // namespace
