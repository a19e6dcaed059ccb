// Writing GPX 1.1 text: elements in the schema's order, our extensions in our own namespace.
#include "gpx_writer.h"

#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <cmath>

#include "atomic_file.h"
#include "utc_days.h"

namespace tracks {
namespace {

// Numbers with a point whatever the user's locale says, as XML wants them.
void appendDecimal(std::string& out, double value, int digits) {
    // Room for any finite double written out in full: 309 digits before the point.
    char buffer[400];
    // to_chars never consults the locale and writes no terminating zero, so the text ends at
    // written.ptr. With 9 digits, 45.5 becomes 45.500000000.
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, digits);
    if (written.ec == std::errc()) out.append(buffer, written.ptr);
}

// The name goes out unescaped, so it has to be a plain element name such as the literals passed
// below. No line break is added, which keeps a point on one line.
void appendElement(std::string& out, const char* name, double value, int digits) {
    out += '<';
    out += name;
    out += '>';
    appendDecimal(out, value, digits);
    out += "</";
    out += name;
    out += '>';
}

// Text content and attribute values; characters XML cannot carry at all are left out.
void appendEscaped(std::string& out, const std::string& text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // The test is on the unsigned byte because, where char is signed, the bytes of a UTF-8
        // sequence are negative and would be dropped as control characters.
        if (byte < 0x20 && c != '\t' && c != '\n' && c != '\r') continue;
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        // An XML parser turns a bare carriage return into a line feed on reading; written as a
        // reference it survives.
        case '\r': out += "&#13;"; break;
        default: out += c;
        }
    }
}

// The schema takes longitudes in [-180, 180): the antimeridian is written as -180.
double schemaLongitude(double longitude) {
    // 180 gives 360, which wraps to 0 and comes out as -180; 190 gives 370, then 10, then -170.
    double wrapped = std::fmod(longitude + 180.0, 360.0);
    // fmod keeps the sign of its argument: -190 gives -10, lifted here to 350, which comes out as
    // 170.
    if (wrapped < 0) wrapped += 360.0;
    return wrapped - 180.0;
}

// The children follow the order of the schema's sequence: ele, time, name, sat, hdop, extensions.
// A new one must go in at its schema position or the file no longer validates.
void appendPoint(std::string& out, const char* element, const GpxPoint& point, const char* indent) {
    out += indent;
    out += '<';
    out += element;
    out += " lat=\"";
    appendDecimal(out, std::fmax(-90.0, std::fmin(90.0, point.latitude)), 9);
    out += "\" lon=\"";
    appendDecimal(out, schemaLongitude(point.longitude), 9);
    out += "\">";
    if (point.hasElevation) appendElement(out, "ele", point.elevation, 3);
    // A time outside the writable range costs the point only its time element; the position is
    // still written.
    if (point.hasTime && isWritableTime(point.timeMs)) {
        out += "<time>";
        out += utcTimeText(point.timeMs);
        out += "</time>";
    }
    if (!point.name.empty()) {
        out += "<name>";
        appendEscaped(out, point.name);
        out += "</name>";
    }
    if (point.satellites >= 0) {
        out += "<sat>" + std::to_string(point.satellites) + "</sat>";
    }
    if (point.hdop >= 0) appendElement(out, "hdop", point.hdop, 2);
    // GPX 1.1 has no element for speed or course on a point, so they go under extensions in the
    // orvik namespace that gpxHead() declares. A negative value means not known, and with both
    // unknown the wrapper is left out too.
    if (point.speed >= 0 || point.course >= 0) {
        out += "<extensions>";
        if (point.speed >= 0) appendElement(out, "orvik:speed", point.speed, 3);
        // A course of 360 is written as 0.
        if (point.course >= 0)
            appendElement(out, "orvik:course", std::fmod(point.course, 360.0), 2);
        out += "</extensions>";
    }
    out += "</";
    out += element;
    out += ">\n";
}

void appendName(std::string& out, const std::string& name, const char* indent) {
    if (name.empty()) return;
    out += indent;
    out += "<name>";
    appendEscaped(out, name);
    out += "</name>\n";
}

// The context is the string that saveGpxText() passes. A short write gives a negative result, so
// it is not taken for success.
int writeText(std::FILE* file, void* context) {
    const auto* text = static_cast<const std::string*>(context);
    if (std::fwrite(text->data(), 1, text->size(), file) != text->size()) return -5;
    return 0;
}

} // namespace

bool isWritableTime(std::int64_t timeMs) {
    return timeMs >= earliestWritableTimeMs && timeMs <= latestWritableTimeMs;
}

// The time is split into whole days and the milliseconds left in the day, so that the calendar is
// needed for the days alone.
std::string utcTimeText(std::int64_t timeMs) {
    std::int64_t days = timeMs / 86400000;
    std::int64_t rest = timeMs % 86400000;
    // Division rounds toward zero, so times before 1970 need a step back: -1 ms gives day 0 and
    // rest -1, which becomes day -1 and rest 86399999, or 1969-12-31T23:59:59.999Z.
    if (rest < 0) {
        rest += 86400000;
        --days;
    }
    int year, month, day;
    civilFromDays(days, &year, &month, &day);
    char buffer[64];
    // The year fills exactly four digits only for times that pass isWritableTime(), which
    // appendPoint() checks first.
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", year, month, day,
                  static_cast<int>(rest / 3600000), static_cast<int>(rest / 60000 % 60),
                  static_cast<int>(rest / 1000 % 60), static_cast<int>(rest % 1000));
    return buffer;
}

// The gpx element is left open: whoever builds on this text has to end it with gpxTail.
std::string gpxHead() {
    return std::string(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<gpx version=\"1.1\" creator=\"Orvik BE\" "
               "xmlns=\"http://www.topografix.com/GPX/1/1\" xmlns:orvik=\"") +
           extensionsNamespace + "\">\n";
}

// The trk element stays open for segments, and the caller closes it with trackEnd.
void appendTrackStart(std::string& out, const std::string& name) {
    out += " <trk>\n";
    appendName(out, name, "  ");
}

void appendTrackPoint(std::string& out, const GpxPoint& point) {
    appendPoint(out, "trkpt", point, "   ");
}

// Waypoints, then routes, then tracks is the order the schema demands. The elements are complete
// on return, so more tracks may follow before gpxTail.
void appendDocumentBody(std::string& out, const GpxDocument& document) {
    for (const GpxPoint& point : document.waypoints) appendPoint(out, "wpt", point, " ");
    for (const GpxRoute& route : document.routes) {
        out += " <rte>\n";
        appendName(out, route.name, "  ");
        for (const GpxPoint& point : route.points) appendPoint(out, "rtept", point, "  ");
        out += " </rte>\n";
    }
    for (const GpxTrack& track : document.tracks) {
        appendTrackStart(out, track.name);
        for (const GpxSegment& segment : track.segments) {
            // A segment without points is still written, as an empty trkseg.
            out += segmentStart;
            for (const GpxPoint& point : segment.points) appendTrackPoint(out, point);
            out += segmentEnd;
        }
        out += trackEnd;
    }
}

std::string gpxText(const GpxDocument& document) {
    std::string out = gpxHead();
    // 120 bytes a point is an estimate that spares repeated growth; longer points merely make the
    // string grow again.
    out.reserve(out.size() + pointCount(document) * 120 + 64);
    appendDocumentBody(out, document);
    out += gpxTail;
    return out;
}

int saveGpxFile(const char* path, const GpxDocument& document) {
    return saveGpxText(path, gpxText(document));
}

int saveGpxText(const char* path, const std::string& text) {
    // The cast only fits the string through the untyped context pointer; writeText() turns it back
    // to const and does not change it.
    return felmar::replaceFile(path, writeText, const_cast<std::string*>(&text));
}

std::size_t pointCount(const GpxDocument& document) {
    std::size_t count = document.waypoints.size();
    for (const GpxRoute& route : document.routes) count += route.points.size();
    for (const GpxTrack& track : document.tracks) {
        for (const GpxSegment& segment : track.segments) count += segment.points.size();
    }
    return count;
}

} // namespace tracks
