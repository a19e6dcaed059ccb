// The receiver record: what the positioning plug-in delivers for each accepted sentence,
// 56 bytes laid out as stored records and consumers expect them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kalmo/time.h"

namespace nimbra {

enum ReceiverRecordKind : std::int32_t {
    receiverSatelliteRecord = 0, // GSV
    receiverPositionRecord = 1,  // GGA, GLL, RMC
};

enum ReceiverRecordFlag : std::uint32_t {
    receiverHasTime = 1,
    receiverHasLatitude = 2,
    receiverHasLongitude = 4,
    receiverHasAltitude = 8,
    receiverSatelliteFlags = 0x60, // every satellite record carries both bits
};

struct SatelliteCounts {
    std::int32_t inView;
    std::int32_t meanRatio; // mean signal-to-noise ratio of the satellites of the sentence
};

struct ReceiverRecord {
    std::int32_t kind; // ReceiverRecordKind
    std::uint32_t flags;
    union {
        CalendarTime time;          // position records
        SatelliteCounts satellites; // satellite records
    };
    std::int64_t latitude;  // world y: 2^54 units per degree, positive south
    std::int64_t longitude; // world x: positive east
    std::int64_t altitude;  // millimetres
    std::int64_t spare;     // never written
};

static_assert(sizeof(ReceiverRecord) == 56, "the receiver record is 56 bytes");
static_assert(offsetof(ReceiverRecord, flags) == 4);
static_assert(offsetof(ReceiverRecord, time) == 8);
static_assert(offsetof(ReceiverRecord, satellites) == 8);
static_assert(offsetof(ReceiverRecord, satellites.meanRatio) == 12);
static_assert(offsetof(ReceiverRecord, latitude) == 24);
static_assert(offsetof(ReceiverRecord, longitude) == 32);
static_assert(offsetof(ReceiverRecord, altitude) == 40);
static_assert(offsetof(ReceiverRecord, spare) == 48);

constexpr int receiverRecordSize = static_cast<int>(sizeof(ReceiverRecord));

} // namespace nimbra
