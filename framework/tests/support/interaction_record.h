// The check of an interaction's record: its name, its roles and how many performers each takes.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "kalmo/interaction.h"

namespace kalmo_test_support {

// No role of the framework's interactions is restricted. Call through ASSERT_NO_FATAL_FAILURE:
// a wrong role count ends the test.
inline void expectInteractionRecord(const Interaction* interaction, const char* name,
                                    const std::vector<int>& maximumPerRole) {
    ASSERT_NE(interaction, nullptr);
    EXPECT_STREQ(interaction->name, name);
    ASSERT_EQ(interaction->roleCount, static_cast<int>(maximumPerRole.size()));
    for (std::size_t role = 0; role < maximumPerRole.size(); ++role) {
        EXPECT_EQ(interaction->maximumPerRole[role], maximumPerRole[role]) << role;
        EXPECT_EQ(interaction->restrictedPerRole[role], 0) << role;
    }
}

} // namespace kalmo_test_support
