// Track points from the positioning plug-in's receiver records: the fix's UTC time made whole
// (sentences with a time of day only take the date of the last one that had it, or today's),
// its coordinates in degrees and its altitude in metres.
#pragma once

#include <cstdint>

#include "gpx_document.h"
#include "positioning/receiver_record.h"
#include "positioning/receiver_status.h"

namespace tracks {

class ReceiverPoints {
public:
    enum Outcome {
        notAFix, // a satellite record, or one without time
        lostFix, // a position record without both coordinates
        fix,     // *point is set
    };
    // systemNowMs: the system's UTC clock, for dates no sentence gave yet.
    Outcome pointOf(const nimbra::ReceiverRecord& record, std::int64_t systemNowMs,
                    GpxPoint* point);

private:
    std::int64_t dayStartMs_ = -1; // 00:00 UTC of the last date a sentence carried
    std::int64_t lastMs_ = 0;      // the last fix's time
};

// What the receiver's status keeps about the point's fix (found by its UTC time of day): the
// satellites used and HDOP, speed and course, each where one of the fix's sentences gave it.
// Nothing without a status or when the status no longer holds that fix.
void addFixDetails(const nimbra::ReceiverStatusReader* status, GpxPoint* point);

// Milliseconds since 1970 UTC of the system clock.
std::int64_t systemNowMs();

} // namespace tracks
