// Keys and the stylus as events for the components.
#include "shell.h"

namespace orvik {

bool translateKey(unsigned message, PlatformWord first, PlatformWord second, KalmoWord* code,
                  KalmoWord* payload) {
    // A character is no key: ', %, & and ( share the arrows' codes, and taken as presses they
    // would start a scroll that no release ever ends.
    if (message != messageKeyDown && message != messageKeyUp) return false;
    const unsigned key = static_cast<unsigned>(first) & 0xFFFFu;
    const std::uint32_t releaseBits = keyFlagPreviousDown | keyFlagReleased;
    const bool release = message == messageKeyUp &&
                         (static_cast<std::uint32_t>(second) & releaseBits) == releaseBits;
    switch (key) {
    case keyUp: *code = eventScrollUp; break;
    case keyDown: *code = eventScrollDown; break;
    case keyLeft: *code = eventScrollLeft; break;
    case keyRight: *code = eventScrollRight; break;
    case keyAdd:
    case keyAppButton1:
        if (!release) return false;
        *code = eventScaleStepUp;
        *payload = 0;
        return true;
    case keySubtract:
    case keyAppButton2:
        if (!release) return false;
        *code = eventScaleStepDown;
        *payload = 0;
        return true;
    default: return false;
    }
    *payload = release ? 1 : 0;
    return true;
}

} // namespace orvik
