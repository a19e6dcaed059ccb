// The shell's look at the receiver four times a second: the tool bar's status line and the map
// view's avatar follow what the positioning plug-in has heard.
#pragma once

#include "platform/platform.h"

namespace orvik {

inline constexpr int receiverWatchTimer = 0x5257;

// Starts the timer on the main window and shows the status at once.
void startReceiverWatch();
void stopReceiverWatch();
// On the timer: reads the status and passes on what changed.
void receiverWatchTick();

} // namespace orvik
