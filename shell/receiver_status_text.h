// The receiver's status as the user reads it in the tool bar, and the avatar state it implies.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "positioning/receiver_status.h"

namespace orvik {

enum class ReceiverCondition { noReceiver, searching, fix, stale };

// A fix this old, or a line this long silent, no longer counts.
inline constexpr std::uint32_t staleAfterMilliseconds = 5000;

ReceiverCondition conditionOf(const nimbra::ReceiverStatus& status, std::uint32_t nowTick);

// "52°31.234'N 13°24.567'E": degrees and minutes to a thousandth, from world units.
std::string positionText(std::int64_t latitude, std::int64_t longitude);

// The whole line; wallNow is the local time now, from which the time of a stale fix is told.
std::string receiverStatusText(const nimbra::ReceiverStatus& status, std::uint32_t nowTick,
                               std::time_t wallNow);

} // namespace orvik
