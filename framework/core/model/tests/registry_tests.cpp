// The registry: producing instances by name, rebuilding, an empty table, interaction records.
#include <cstdlib>
#include <cstring>

#include "interaction_registry.h"
#include "model_fixture.h"

namespace {

using kalmo_model::InteractionInitFunction;

// Builds the interaction registry from null-terminated tables of init functions and checks which
// names it can produce, before and after a rebuild. The registry is shared by the whole program,
// so each test that uses it first builds its own table. produceRecording and dumpRecording wrap
// the fixture's ordinary functions and leave their traces in producedWith and dumped, which a test
// resets before the step it measures. The last test needs no registry and looks at a single
// interaction record.
const int oneRoleMaximum[] = {-1};
// The tests produce only with 0 or 2, so -1 means that no produce call has come through since the
// reset.
int producedWith = -1;
int dumped = 0;

InteractionInstance* produceRecording(Interaction* interaction, KalmoWord argument) {
    producedWith = static_cast<int>(argument);
    return core_model_test::produceStandard(interaction, argument);
}

int dumpRecording(InteractionInstance* instance) {
    ++dumped;
    return deleteInteractionInstance(instance);
}

// Each call makes a new record. Null in place of the restricted array leaves the role open to
// registerPerformer.
Interaction* makeAlpha() {
    return createInteraction("alpha", 1, oneRoleMaximum, nullptr, produceRecording, dumpRecording);
}
Interaction* makeBeta() {
    return createInteraction("beta", 1, oneRoleMaximum, nullptr, produceRecording, dumpRecording);
}
Interaction* makeNothing() { return nullptr; }

class CoreRegistry : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(initConcurrency(), 0); }
};

TEST_F(CoreRegistry, ProducesByWholeCaseSensitiveName) {
    // Only a null function pointer ends the table. makeNothing returns a null interaction in the
    // middle, and beta after it must still be found.
    const InteractionInitFunction table[] = {makeAlpha, makeNothing, makeBeta, nullptr};
    ASSERT_EQ(kalmo_model::buildInteractionRegistry(table), 0);

    producedWith = -1;
    InteractionInstance* instance = produceInteractionInstance("beta", 2);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(producedWith, 2);
    EXPECT_STREQ(instance->interaction->name, "beta");
    EXPECT_EQ(instance->stateWord, 2);

    // The lookup must not match on a prefix in either direction: "bet" is one letter short and
    // "betaa" one too long.
    for (const char* name : {"Beta", "BETA", "bet", "betaa", "", "gamma"})
        EXPECT_EQ(produceInteractionInstance(name, 0), nullptr) << name;
    EXPECT_EQ(produceInteractionInstance(nullptr, 0), nullptr);

    dumped = 0;
    EXPECT_EQ(dumpInteractionInstance(instance), 0);
    EXPECT_EQ(dumped, 1);
}

TEST_F(CoreRegistry, RebuildKeepsEarlierInstancesOnTheirRecords) {
    const InteractionInitFunction first[] = {makeAlpha, nullptr};
    ASSERT_EQ(kalmo_model::buildInteractionRegistry(first), 0);
    InteractionInstance* early = produceInteractionInstance("alpha", 0);
    ASSERT_NE(early, nullptr);
    Interaction* earlyRecord = early->interaction;

    const InteractionInitFunction second[] = {makeBeta, makeAlpha, nullptr};
    ASSERT_EQ(kalmo_model::buildInteractionRegistry(second), 0);
    InteractionInstance* late = produceInteractionInstance("alpha", 0);
    ASSERT_NE(late, nullptr);
    // The rebuild makes a second alpha record. The first has to outlive it, because the early
    // instance still points there.
    EXPECT_NE(late->interaction, earlyRecord);
    EXPECT_STREQ(early->interaction->name, "alpha");
    EXPECT_EQ(early->interaction->roleCount, 1);

    // Registering on the early instance shows that it still works after the rebuild, not just that
    // its fields can be read.
    Performer* performer = generatePerformer(early, "p", nullptr, 0);
    EXPECT_EQ(registerPerformer(early, 0, performer), 0);
    EXPECT_EQ(getSomePerformer(early, 0), performer);
    deletePerformer(early, performer);

    EXPECT_EQ(dumpInteractionInstance(early), 0);
    EXPECT_EQ(dumpInteractionInstance(late), 0);
}

TEST_F(CoreRegistry, EmptyTableLeavesNothingToProduce) {
    const InteractionInitFunction table[] = {nullptr};
    ASSERT_EQ(kalmo_model::buildInteractionRegistry(table), 0);
    EXPECT_EQ(produceInteractionInstance("alpha", 0), nullptr);
}

TEST(CoreInteraction, RecordStoresWhatItIsGiven) {
    const int restricted[] = {1};
    const char* name = "kept";
    Interaction* interaction =
        createInteraction(name, 1, oneRoleMaximum, restricted, produceRecording, dumpRecording);
    ASSERT_NE(interaction, nullptr);
    // Addresses are compared, not contents: the record keeps the pointers it was given, so the
    // name and both arrays must live as long as it does.
    EXPECT_EQ(interaction->name, name);
    EXPECT_EQ(interaction->roleCount, 1);
    EXPECT_EQ(interaction->maximumPerRole, oneRoleMaximum);
    EXPECT_EQ(interaction->restrictedPerRole, restricted);
    EXPECT_EQ(interaction->produce, &produceRecording);
    EXPECT_EQ(interaction->dump, &dumpRecording);
    std::free(interaction);
}

} // namespace
