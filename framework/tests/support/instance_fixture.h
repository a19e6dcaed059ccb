// A test fixture with a fresh instance of one interaction, made outside the registry, and the
// participants of the test, each with tables at a fixed address; all released after the test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "kalmo/concurrency.h"
#include "kalmo/interaction.h"

namespace kalmo_test_support {

// Participant is a record with the tables a performer is made with and a `performer` field;
// deleteParticipant is the interaction's delete function for its performers; produceWord is
// what the instance is produced with.
template <Interaction* (*initInteraction)(),
          int (*deleteParticipant)(InteractionInstance*, Performer*), typename Participant,
          KalmoWord produceWord = 0>
class InstanceFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(initConcurrency(), 0); }

    void SetUp() override {
        interaction = initInteraction();
        ASSERT_NE(interaction, nullptr);
        instance = interaction->produce(interaction, produceWord);
        ASSERT_NE(instance, nullptr);
    }

    void TearDown() override {
        for (auto& participant : participants)
            EXPECT_EQ(deleteParticipant(instance, participant->performer), 0);
        participants.clear();
        if (instance) {
            EXPECT_EQ(interaction->dump(instance), 0);
        }
        std::free(interaction); // made outside the registry, so ours to release
    }

    // A new participant, its performer not yet made.
    Participant& addParticipantRecord() {
        participants.push_back(std::make_unique<Participant>());
        return *participants.back();
    }

    Interaction* interaction = nullptr;
    InteractionInstance* instance = nullptr;
    std::vector<std::unique_ptr<Participant>> participants;
};

} // namespace kalmo_test_support
