// The shared records as their readers take them apart.
#include <gtest/gtest.h>

#include <string>

#include "kalmo.h"
#include "orvik/records.h"

namespace {

// Checks two things that readers of the shared records depend on: how many menu items may be read
// from a description, and that the geometry functions and the named x and y fields reach the same
// memory. The arrays here serve the menu cases as their valid parts.
const char* const labels[] = {"Jump To", "Calibrate"};
const int commands[] = {2100, 2101};

struct CountCase {
    const char* name;
    orvik::MenuDescription menu;
    // When false, a null description is passed and the menu field is not used.
    bool present;
    int expected;
};

class UsableItemCount : public ::testing::TestWithParam<CountCase> {};

TEST_P(UsableItemCount, countsOnlyWhatCanBeRead) {
    const CountCase& c = GetParam();
    EXPECT_EQ(orvik::usableItemCount(c.present ? &c.menu : nullptr), c.expected);
}

// The last count, 2 to the power 40, is cut to the largest int; a bare cast would keep only its
// low 32 bits, which are all zero. Such a count is harmless with two-item arrays because
// usableItemCount does not read their elements.
INSTANTIATE_TEST_SUITE_P(
    Menus, UsableItemCount,
    ::testing::Values(CountCase{"twoItems", {"Mode", labels, commands, 2}, true, 2},
                      CountCase{"noItems", {nullptr, labels, commands, 0}, true, 0},
                      CountCase{"negativeCount", {nullptr, labels, commands, -3}, true, 0},
                      CountCase{"noLabels", {nullptr, nullptr, commands, 2}, true, 0},
                      CountCase{"noCommands", {nullptr, labels, nullptr, 2}, true, 0},
                      CountCase{"countBeyondInt",
                                {nullptr, labels, commands, KalmoWord{1} << 40},
                                true,
                                0x7FFFFFFF},
                      CountCase{"noDescription", {}, false, 0}),
    [](const ::testing::TestParamInfo<CountCase>& info) { return std::string(info.param.name); });

// The map view reads the tapped point of both records through the geometry functions, so
// the x and y fields must be where those look for screen scalars.
TEST(SharedRecords, geometryReadsThePointsScalars) {
    orvik::StylusRecord stylus{};
    geometryInitObject(&stylus.point, geometryKindPoint, geometryTypeScreen);
    stylus.x = 321;
    // The largest unsigned 16-bit value must come back as 65535, not as -1.
    stylus.y = 65535;
    stylus.action = orvik::stylusDoubleTap;
    EXPECT_EQ(geometryGetScalar(&stylus.point, 0), 321);
    EXPECT_EQ(geometryGetScalar(&stylus.point, 1), 65535);
    EXPECT_EQ(stylus.action, 2);

    orvik::ItemCommandRecord command{7, 2213, {}, 0, 0};
    geometryInitObject(&command.point, geometryKindPoint, geometryTypeScreen);
    // The opposite direction: written through the geometry functions, read from the fields, with a
    // negative value to show that the sign is kept.
    geometrySetScalar(&command.point, 0, 40);
    geometrySetScalar(&command.point, 1, -12);
    EXPECT_EQ(command.x, 40);
    EXPECT_EQ(command.y, -12);
    // The words ahead of the point must be unchanged by the writes into it.
    EXPECT_EQ(command.item, 7);
    EXPECT_EQ(command.command, 2213);
}

} // namespace
