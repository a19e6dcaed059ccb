// The avatar as the receiver's status has it: drawn as recorded by default, not at all before
// the first fix (with Jump To Avatar and Follow Avatar greyed), a hollow grey ring once stale.
#include <chrono>
#include <ostream>
#include <thread>

#include "orvik/map_view_bits.h"
#include "platform/modal.h"
#include "view_fixture.h"

namespace tavlo_test {
namespace {

struct AvatarCase {
    const char* name;
    int state;
    bool red;        // the live avatar's red around the centre
    bool greyRing;   // grey on the ring, white in the middle
    bool menuGreyed; // Jump To Avatar and Follow Avatar
};

void PrintTo(const AvatarCase& c, std::ostream* out) { *out << c.name; }

class AvatarState : public ViewFixture, public testing::WithParamInterface<AvatarCase> {};

bool isGrey(const Rgb& c) {
    return c.r >= 0x70 && c.r <= 0x90 && c.g >= 0x70 && c.g <= 0x90 && c.b >= 0x70 && c.b <= 0x90;
}

TEST_P(AvatarState, DrawsTheAvatarAndGreysItsEntriesAsTheStateSays) {
    const AvatarCase& c = GetParam();
    std::int64_t wx = 0, wy = 0;
    {
        tavlo::ViewLock lock(*state());
        tavlo::worldOfDisplay(state()->frame, 150, 110, &wx, &wy);
    }
    ASSERT_EQ(pushPosition(wx, wy), 0);
    ASSERT_TRUE(settle());
    put("tavloAvatarState", c.state);
    drawAll();
    int x = 0, y = 0;
    displayOf(wx, wy, &x, &y);
    int red = 0;
    int greyOnRing = 0;
    for (const auto& d : {std::pair{8, 0}, std::pair{-8, 0}, std::pair{0, 8}, std::pair{0, -8}}) {
        const Rgb inner = rgbOf(pixel(x + d.first, y + d.second));
        red += inner.r > 150 && inner.g < 100 ? 1 : 0;
        const Rgb ring = rgbOf(pixel(x + d.first * 11 / 8, y + d.second * 11 / 8));
        greyOnRing += isGrey(ring) ? 1 : 0;
    }
    EXPECT_EQ(red == 4, c.red) << red;
    EXPECT_EQ(greyOnRing == 4, c.greyRing) << greyOnRing;
    if (!c.red) {
        EXPECT_EQ(pixel(x, y), 0xFFFFFFu) << "the middle stays as the map is";
    }

    struct Seen {
        int jump = -1;
        int follow = -1;
    } seen;
    hookMenu(
        [](void* user, PlatformMenu* menu, unsigned, int, int) {
            auto* s = static_cast<Seen*>(user);
            s->jump = menuGetItemState(menu, 108);
            s->follow = menuGetItemState(menu, 109);
            return 0;
        },
        &seen);
    stylus(x + 40, y, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(150)); // a long press
    stylus(x + 40, y, 0);
    hookMenu(nullptr, nullptr);
    ASSERT_GE(seen.jump, 0);
    ASSERT_GE(seen.follow, 0);
    EXPECT_EQ((seen.jump & menuItemGreyed) != 0, c.menuGreyed);
    EXPECT_EQ((seen.follow & menuItemGreyed) != 0, c.menuGreyed);
}

INSTANTIATE_TEST_SUITE_P(
    States, AvatarState,
    testing::Values(AvatarCase{"asRecorded", orvik::avatarAsRecorded, true, false, false},
                    AvatarCase{"noFix", orvik::avatarNoFix, false, false, true},
                    AvatarCase{"live", orvik::avatarLive, true, false, false},
                    AvatarCase{"stale", orvik::avatarStale, false, true, false}),
    [](const testing::TestParamInfo<AvatarCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace tavlo_test
