// Interaction instances: empty roles when produced, run state, stop signal and deletion.
#include "model_fixture.h"

namespace {

using core_model_test::ModelTest;
class CoreInstanceModel : public ModelTest {};

TEST_F(CoreInstanceModel, StartsProducedWithEmptyRoles) {
    EXPECT_EQ(instance->interaction, interaction);
    EXPECT_EQ(instance->runState, instanceProduced);
    EXPECT_EQ(instance->startArgument, 0);
    EXPECT_EQ(instance->start, &startInstance);
    for (int role = 0; role < 3; ++role) {
        ASSERT_NE(instance->performerLists[role], nullptr);
        EXPECT_EQ(listLen(instance->performerLists[role]), 0);
        EXPECT_EQ(instance->performerCounts[role], 0);
    }
    // With a time of 0 the call does not wait, and -3 is its answer for a signal that is not set:
    // producing an instance must not look like a stop.
    EXPECT_EQ(receiveSyncSignal(0, instance->stopSignal), -3);
}

TEST_F(CoreInstanceModel, RunStateAndStopSignal) {
    EXPECT_EQ(startInstance(instance, 77), 0);
    EXPECT_EQ(instance->runState, instanceStarted);
    EXPECT_EQ(instance->startArgument, 77);
    // Starting must not release waiters either.
    EXPECT_EQ(receiveSyncSignal(0, instance->stopSignal), -3);

    EXPECT_EQ(stopInstance(instance), 0);
    EXPECT_EQ(instance->runState, instanceStopped);
    // The signal is already set, so this returns at once. If stopInstance failed to set it, the
    // test would hang here instead of failing.
    EXPECT_EQ(waitForInstanceTermination(instance), 0);
    // The signal stays set for later waiters, also after a restart.
    EXPECT_EQ(startInstance(instance, 5), 0);
    EXPECT_EQ(instance->runState, instanceStarted);
    EXPECT_EQ(instance->startArgument, 5);
    // The wait above has already received the signal once, so this also shows that receiving does
    // not reset it.
    EXPECT_EQ(receiveSyncSignal(0, instance->stopSignal), 0);
    EXPECT_EQ(waitForInstanceTermination(instance), 0);
}

// Needs no fixture, since each call answers before it touches an instance. Deleting null counts as
// done and gives 0, while dumping null gives -5, because the dump entry is found through the
// instance.
TEST(CoreInstance, NullInstanceAnswers) {
    EXPECT_EQ(startInstance(nullptr, 1), -5);
    EXPECT_EQ(stopInstance(nullptr), -5);
    EXPECT_EQ(waitForInstanceTermination(nullptr), -5);
    EXPECT_EQ(deleteInteractionInstance(nullptr), 0);
    EXPECT_EQ(dumpInteractionInstance(nullptr), -5);
    EXPECT_EQ(generateInteractionInstance(0, nullptr, startInstance, stopInstance,
                                          waitForInstanceTermination),
              nullptr);
}

TEST_F(CoreInstanceModel, DeletionLeavesPerformersToTheirOwners) {
    Interaction* other =
        createInteraction("other", 2, core_model_test::controlLikeMaximum, nullptr,
                          core_model_test::produceStandard, core_model_test::dumpStandard);
    ASSERT_NE(other, nullptr);
    // Called through the record because createInteraction does not enter it in the registry, so
    // producing by name would not find it.
    InteractionInstance* temporary = other->produce(other, 0);
    ASSERT_NE(temporary, nullptr);
    ASSERT_EQ(registerPerformer(temporary, 1, performers[0]), 0);
    EXPECT_EQ(dumpInteractionInstance(temporary), 0);
    // Still a live record: the fixture deletes it, which the sanitizers would flag otherwise.
    EXPECT_EQ(performers[0]->name[0], 'p');
    // Freed last: dumpInteractionInstance finds the dump entry through this record.
    std::free(other);
}

} // namespace
