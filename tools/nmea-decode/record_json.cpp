// Writing one receiver record as a JSON line.
#include "record_json.h"

#include <cinttypes>
#include "kalmo/geometry.h"

namespace nmea_decode {

namespace {

// A double, so that dividing a world coordinate by it keeps the fraction: a latitude of minus half
// this value prints as 0.5.
constexpr double unitsPerDegree = static_cast<double>(geometryWorldUnitsPerDegree);

} // namespace

// Builds one line from three prints: the first opens the object, the middle one depends on the
// kind, and the last closes it and ends the line. Another thread writing to the same stream could
// land between them.
void writeRecordJson(std::FILE* out, const nimbra::ReceiverRecord& record) {
    std::fprintf(out, "{\"kind\":%d,\"flags\":%u", record.kind, record.flags);
    // The kind decides which keys appear; every kind other than a position takes the satellite
    // branch, while the coordinates follow in both cases.
    if (record.kind == nimbra::receiverPositionRecord) {
        const CalendarTime& t = record.time;
        std::fprintf(out,
                     ",\"year\":%u,\"month\":%u,\"dayOfWeek\":%u,\"day\":%u,\"hour\":%u,"
                     "\"minute\":%u,\"second\":%u,\"millisecond\":%u",
                     t.year, t.month, t.dayOfWeek, t.day, t.hour, t.minute, t.second,
                     t.millisecond);
    } else {
        std::fprintf(out, ",\"satellites\":%d,\"meanRatio\":%d", record.satellites.inView,
                     record.satellites.meanRatio);
    }
    // World y grows southward; the degrees are the usual north-positive latitude.
    std::fprintf(out,
                 ",\"latitudeWorld\":%" PRId64 ",\"longitudeWorld\":%" PRId64
                 ",\"latitude\":%.10f,\"longitude\":%.10f,\"altitudeMm\":%" PRId64 "}\n",
                 record.latitude, record.longitude,
                 -static_cast<double>(record.latitude) / unitsPerDegree,
                 static_cast<double>(record.longitude) / unitsPerDegree, record.altitude);
}

} // namespace nmea_decode
