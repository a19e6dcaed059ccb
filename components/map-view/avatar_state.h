// The avatar as the receiver's status has it: hidden until the first fix, hollow and grey once
// the fix is stale, and with its menu entries greyed while there is none.
#pragma once

#include "view_state.h"

namespace tavlo {

bool avatarDrawn(ViewState& state);
// At the avatar's centre on the surface.
void drawAvatarMark(ViewState& state, int x, int y);
// The MapMenuEntryBit set greyed for want of a fix.
int avatarDisabledEntries(ViewState& state);

} // namespace tavlo
