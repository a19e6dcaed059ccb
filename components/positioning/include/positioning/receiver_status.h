// What the receiver is doing, derived from the sentences the positioning plug-in reads: whether
// the line is open, when a sentence and when a position last arrived, and what the receiver
// said about its fix. Read by the program through "nimbraReceiverStatus"; the receiver records
// themselves are not changed by any of it.
#pragma once

#include <cstdint>

namespace nimbra {

struct ReceiverStatus {
    std::int32_t lineOpen;       // the port, or the network source, is open now
    std::int32_t sentenceSeen;   // a sentence has arrived since the line was set up
    std::uint32_t sentenceTick;  // milliseconds of the monotonic clock (the platform's tick count)
    std::int32_t fixSeen;        // a position has been accepted since the line was set up
    std::uint32_t fixTick;       // tick count of the last accepted position
    std::int32_t fixDimension;   // 2 or 3 as the receiver last said; 0 when it has not said
    std::int32_t satellitesUsed; // -1 when not given
    std::int32_t satellitesInView;
    std::int32_t speedGiven;
    std::int32_t courseGiven;
    double speedKnots;
    double courseDegrees;  // true course over ground
    std::int64_t latitude; // of the last accepted position, world units as in the record
    std::int64_t longitude;
    std::int32_t hdopGiven; // GGA's horizontal dilution of precision
    double hdop;
};

// What the sentences of one fix said beside its position, found by the fix's time of day: the
// satellites used and the HDOP of its GGA, the speed and course of its RMC. The values a
// sentence of the fix did not give are -1.
struct ReceiverFixDetails {
    std::int32_t timeOfDayMs; // milliseconds since 00:00 UTC, as in the fix's record
    std::int32_t satellitesUsed;
    double hdop;
    double speedKnots;
    double courseDegrees;
};

// Answered for "nimbraReceiverStatus" while Nimbra runs; read copies a consistent snapshot and
// may be called from any thread.
struct ReceiverStatusReader {
    void (*read)(const ReceiverStatusReader* reader, ReceiverStatus* status);
    void* context;
    // 1 with *details of the fix of that time among the last few dozen; 0 when it is not.
    int (*fixDetails)(const ReceiverStatusReader* reader, std::int32_t timeOfDayMs,
                      ReceiverFixDetails* details);
};

} // namespace nimbra
