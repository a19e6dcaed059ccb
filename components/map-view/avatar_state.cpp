// Drawing the avatar live or stale, and the menu entries that need a fix.
#include "avatar_state.h"

#include "orvik/map_view_bits.h"
#include "platform/draw.h"

namespace tavlo {
namespace {

constexpr int avatarHalf = 16;
constexpr int staleRadius = 11;

int avatarState(ViewState& state) { return readInt(state, config::tavloAvatarState); }

} // namespace

bool avatarDrawn(ViewState& state) { return avatarState(state) != orvik::avatarNoFix; }

void drawAvatarMark(ViewState& state, int x, int y) {
    PlatformDc* dc = state.draw.surface;
    if (avatarState(state) != orvik::avatarStale) {
        if (state.draw.avatar != nullptr)
            dcDrawIcon(dc, x - avatarHalf, y - avatarHalf, state.draw.avatar);
        return;
    }
    // Grey and open in the middle, so that it cannot be taken for a live position.
    if (state.draw.stalePen == nullptr) return;
    PlatformPen* pen = dcSelectPen(dc, state.draw.stalePen);
    PlatformBrush* brush = dcSelectBrush(dc, brushStock(stockNullBrush));
    dcEllipse(dc, x - staleRadius, y - staleRadius, x + staleRadius + 1, y + staleRadius + 1);
    dcSelectBrush(dc, brush);
    dcSelectPen(dc, pen);
}

int avatarDisabledEntries(ViewState& state) {
    return avatarState(state) == orvik::avatarNoFix
               ? orvik::menuEntryJumpToAvatar | orvik::menuEntryFollowAvatar
               : 0;
}

} // namespace tavlo
