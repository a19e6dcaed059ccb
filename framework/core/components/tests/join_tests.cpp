// Joining components to every interaction: named performers, offered roles, refusals, leaving.
#include <string>
#include <vector>

#include "control_fixture.h"

namespace {

using core_components_test::ControlTest;

// Joins one component to instances of the interactions and checks what it gets back, what its
// record remembers and what leaving undoes. A test produces an instance, joins it through the
// component's table, leaves with the performer it received and only then dumps the instance. The
// component is created with joinRefusing, which logs the interaction names and refuses the one a
// test has chosen. Being a plain function, it shares joinedNames and refusedInteraction with the
// tests, so SetUp clears both.
std::vector<std::string> joinedNames;
std::string refusedInteraction;

// The name is logged before the decision, so a refused interaction appears in joinedNames too. The
// -8 makes the component's join return null.
int joinRefusing(const char* interactionName, Performer*) {
    joinedNames.push_back(interactionName);
    return refusedInteraction == interactionName ? -8 : 0;
}

// What joining one interaction should give. The pointer to member selects the slot of the
// component's record in which the performer is remembered, so one loop can check differently named
// fields.
struct SideCase {
    const char* interaction;
    KalmoWord produceArgument;
    const char* performerName;
    std::vector<int> offeredRoles;
    Performer* ComponentRecord::*field;
};

// The order within offeredRoles counts, since the vectors are compared element by element:
// persistence offers role 2 before role 1.
const SideCase sides[] = {
    {"logging", 0, "ComponentLoggingPerformer", {2}, &ComponentRecord::loggingPerformer},
    {"eventDistribution",
     2,
     "ComponentEventDistributionPerformer",
     {0, 1},
     &ComponentRecord::eventDistributionPerformer},
    {"drawing", 2, "ComponentDrawingPerformer", {1}, &ComponentRecord::drawingPerformer},
    {"dataTransportBySharing",
     0,
     "ComponentDataTransportBySharingPerformer",
     {0, 1},
     &ComponentRecord::sharingPerformer},
    {"dataTransportByPassing",
     0,
     "ComponentDataTransportByPassingPerformer",
     {0, 1},
     &ComponentRecord::passingPerformer},
    {"persistence",
     0,
     "ComponentPersistencePerformer",
     {2, 1},
     &ComponentRecord::persistencePerformer},
};

class CoreJoin : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        joinedNames.clear();
        // Cleared before the component receives joinRefusing, so that a refusal chosen by an
        // earlier test cannot affect this one.
        refusedInteraction.clear();
        component = createComponent(control, joinRefusing, nullptr);
        ASSERT_NE(component, nullptr);
    }
    // This component was not made by load and is therefore not in loaded. It has to be destroyed
    // here, before the base class dumps the instance it was created on.
    void TearDown() override {
        EXPECT_EQ(destroyComponent(component), 0);
        ControlTest::TearDown();
    }

    Performer* join(InteractionInstance* instance, const int** roles, int* count) {
        return tableOf(component)->join(component, instance, roles, count);
    }
    int leave(Performer* performer) { return tableOf(component)->leave(component, performer); }

    Performer* component = nullptr;
};

TEST_F(CoreJoin, EveryInteractionGetsItsNamedPerformerAndOfferedRoles) {
    for (const SideCase& side : sides) {
        SCOPED_TRACE(side.interaction);
        InteractionInstance* instance =
            produceInteractionInstance(side.interaction, side.produceArgument);
        ASSERT_NE(instance, nullptr);
        const int* roles = nullptr;
        // Starts at a value no join reports, so a count left unwritten would fail the comparison.
        int count = -1;
        // Drops the names logged so far, so that the later check sees just the one call caused by
        // this join.
        joinedNames.clear();
        Performer* performer = join(instance, &roles, &count);
        ASSERT_NE(performer, nullptr);
        EXPECT_STREQ(performer->name, side.performerName);
        EXPECT_EQ(performer->instance, instance);
        EXPECT_EQ(componentGetComponent(performer), component);
        ASSERT_EQ(count, static_cast<int>(side.offeredRoles.size()));
        EXPECT_EQ(std::vector<int>(roles, roles + count), side.offeredRoles);
        EXPECT_EQ(componentRecordOf(component)->*side.field, performer);
        // The handler ran once, with the interaction's own name.
        EXPECT_EQ(joinedNames, std::vector<std::string>{side.interaction});
        // Joining does not register: that is the application's choice of roles.
        for (int role = 0; role < instance->interaction->roleCount; ++role)
            EXPECT_EQ(getNumberOfPerformers(instance, role), 0);

        // The instance has to outlive its performers, so the component leaves before the dump.
        // Leaving also empties the slot, ready for the next case.
        EXPECT_EQ(leave(performer), 0);
        EXPECT_EQ(componentRecordOf(component)->*side.field, nullptr);
        EXPECT_EQ(dumpInteractionInstance(instance), 0);
    }
}

TEST_F(CoreJoin, RefusedInteractionGivesNullWhileOthersJoin) {
    // Read by joinRefusing at the time of each join, so it takes effect although the component
    // already exists. Drawing gets -8 and gives null, while eventDistribution gets 0 and joins.
    refusedInteraction = "drawing";
    InteractionInstance* drawing = produceInteractionInstance("drawing", 2);
    InteractionInstance* events = produceInteractionInstance("eventDistribution", 2);
    ASSERT_NE(drawing, nullptr);
    ASSERT_NE(events, nullptr);
    const int* roles = nullptr;
    int count = 0;
    EXPECT_EQ(join(drawing, &roles, &count), nullptr);
    Performer* receiver = join(events, &roles, &count);
    EXPECT_NE(receiver, nullptr);
    EXPECT_EQ(componentRecordOf(component)->eventDistributionPerformer, receiver);

    // The refused performer stays remembered until the component leaves the instance.
    Performer* refused = componentRecordOf(component)->drawingPerformer;
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(leave(refused), 0);
    EXPECT_EQ(leave(receiver), 0);
    dumpInteractionInstance(drawing);
    dumpInteractionInstance(events);
}

TEST_F(CoreJoin, ControlInteractionHasNoComponentSide) {
    const int* roles = nullptr;
    // The 7 and the null roles must survive: a join without a component side leaves its outputs
    // untouched. A null instance is turned down in the same way.
    int count = 7;
    EXPECT_EQ(join(control, &roles, &count), nullptr);
    EXPECT_EQ(roles, nullptr);
    EXPECT_EQ(count, 7);
    EXPECT_EQ(join(nullptr, &roles, &count), nullptr);
    // Leaving with a performer of an interaction without a component side changes nothing.
    EXPECT_EQ(leave(application), -8);
    // The name can still be read, so the failed leave did not delete the performer.
    EXPECT_STREQ(application->name, "AppMainComponentCtrlAndConfPerformer");
}

TEST_F(CoreJoin, LoggingPerformerAppearsOnlyAfterJoining) {
    EXPECT_EQ(componentGetLoggingPerformer(component), nullptr);
    InteractionInstance* logging = produceInteractionInstance("logging", 0);
    ASSERT_NE(logging, nullptr);
    // Callers that do not need the offered roles may pass null for both outputs.
    Performer* writer = join(logging, nullptr, nullptr);
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(componentGetLoggingPerformer(component), writer);
    EXPECT_EQ(leave(writer), 0);
    EXPECT_EQ(componentGetLoggingPerformer(component), nullptr);
    dumpInteractionInstance(logging);
}

TEST_F(CoreJoin, SecondInstanceReplacesRememberedPerformer) {
    InteractionInstance* first = produceInteractionInstance("dataTransportByPassing", 0);
    InteractionInstance* second = produceInteractionInstance("dataTransportByPassing", 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The record has one slot per interaction, so the second join overwrites the first. The
    // earlier performer still exists, and since the record no longer leads to it, the caller must
    // keep its pointer in order to leave.
    Performer* early = join(first, nullptr, nullptr);
    Performer* late = join(second, nullptr, nullptr);
    ASSERT_NE(early, nullptr);
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(componentRecordOf(component)->passingPerformer, late);
    // Leaving the earlier instance keeps the current one remembered.
    EXPECT_EQ(leave(early), 0);
    EXPECT_EQ(componentRecordOf(component)->passingPerformer, late);
    EXPECT_EQ(leave(late), 0);
    EXPECT_EQ(componentRecordOf(component)->passingPerformer, nullptr);
    dumpInteractionInstance(first);
    dumpInteractionInstance(second);
}

// The component's join handler installs nothing, so the functions called below are the defaults
// that joining put into the tables.
TEST_F(CoreJoin, DefaultHandlersDoNothing) {
    InteractionInstance* passing = produceInteractionInstance("dataTransportByPassing", 0);
    InteractionInstance* persistence = produceInteractionInstance("persistence", 0);
    ASSERT_NE(passing, nullptr);
    ASSERT_NE(persistence, nullptr);
    Performer* pipe = join(passing, nullptr, nullptr);
    Performer* participant = join(persistence, nullptr, nullptr);
    ASSERT_NE(pipe, nullptr);
    ASSERT_NE(participant, nullptr);

    auto* passingData = static_cast<DataTransportByPassingPerformerData*>(pipe->data);
    ASSERT_NE(passingData->sink, nullptr);
    ASSERT_NE(passingData->source, nullptr);
    // Joining provides the two pipe ends but no controller table, in line with the offered roles 0
    // and 1.
    EXPECT_EQ(passingData->controller, nullptr);
    // An invalid pointer that is never followed. It only has to differ from null, so that a null
    // afterwards proves the default handler wrote its output. The outputs below are prepared for
    // the same reason.
    char* text = reinterpret_cast<char*>(1);
    EXPECT_EQ(passingData->source->getControlHandler(pipe, -1, &text), 0);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(passingData->sink->pipeHandler(pipe, 0, "x", 1), 0);

    auto* persistenceData = static_cast<PersistencePerformerData*>(participant->data);
    EXPECT_EQ(persistenceData->initiator, nullptr);
    char** names = reinterpret_cast<char**>(1);
    char** texts = reinterpret_cast<char**>(1);
    // Must come back as 0 along with the null arrays, so that a caller looping over the count
    // touches neither.
    int count = 5;
    EXPECT_EQ(persistenceData->device->read(participant, "file:/x", &names, &texts, &count), 0);
    EXPECT_EQ(names, nullptr);
    EXPECT_EQ(texts, nullptr);
    EXPECT_EQ(count, 0);
    char* saved = reinterpret_cast<char*>(1);
    EXPECT_EQ(persistenceData->participant->saveHandler(participant, &saved), 0);
    EXPECT_EQ(saved, nullptr);

    EXPECT_EQ(leave(pipe), 0);
    EXPECT_EQ(leave(participant), 0);
    dumpInteractionInstance(passing);
    dumpInteractionInstance(persistence);
}

} // namespace
