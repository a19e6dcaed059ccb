// Interactions made only for these tests, so the model is exercised without any of the
// built-in interactions.
#pragma once

#include <gtest/gtest.h>

#include "kalmo/concurrency.h"
#include "kalmo/interaction.h"

namespace core_model_test {

inline InteractionInstance* produceStandard(Interaction* interaction, KalmoWord argument) {
    return generateInteractionInstance(argument, interaction, startInstance, stopInstance,
                                       waitForInstanceTermination);
}

inline int dumpStandard(InteractionInstance* instance) {
    return deleteInteractionInstance(instance);
}

// Three roles shaped like the control interaction: one application, any number of
// components (framework-only), one loader.
inline const int controlLikeMaximum[] = {1, -1, 1};
inline const int controlLikeRestricted[] = {0, 1, 0};

class ModelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(initConcurrency(), 0); }

    void SetUp() override {
        interaction = createInteraction("controlLike", 3, controlLikeMaximum, controlLikeRestricted,
                                        produceStandard, dumpStandard);
        ASSERT_NE(interaction, nullptr);
        instance = interaction->produce(interaction, 0);
        ASSERT_NE(instance, nullptr);
        for (Performer*& performer : performers) {
            performer = generatePerformer(instance, "p", nullptr, 0);
            ASSERT_NE(performer, nullptr);
        }
    }

    void TearDown() override {
        for (Performer* performer : performers) deletePerformer(instance, performer);
        EXPECT_EQ(dumpInteractionInstance(instance), 0);
        std::free(interaction);
    }

    Interaction* interaction = nullptr;
    InteractionInstance* instance = nullptr;
    Performer* performers[3] = {};
};

} // namespace core_model_test
