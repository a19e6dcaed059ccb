// Writing and folding the recording journal.
#include "track_journal.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include "gpx_reader.h"
#include "gpx_writer.h"

namespace tracks {
namespace {

// Turns a recording into journal lines and folds such lines back into a GPX document. The first
// line, T, holds the number of tracks the file had before; S begins a new segment and P holds one
// point. foldJournalFile loads the journal and any existing GPX file, lets foldJournal put the
// recorded track in place, saves the result and removes the journal last. The line writers and
// pointOf must agree on the order and number of fields.
constexpr char journalSuffix[] = ".journal";

// An unknown value becomes a dash, so the number of fields stays fixed. std::to_chars ignores the
// locale, which keeps the decimal sign a point.
void appendField(std::string& out, double value, bool known, int digits) {
    out += ' ';
    if (!known) {
        out += '-';
        return;
    }
    // Room for any finite double written out in full: 309 digits before the point.
    char buffer[400];
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, digits);
    out.append(buffer, written.ptr);
}

// Splits the line at spaces into at most max fields.
int fieldsOf(std::string_view line, std::string_view* fields, int max) {
    for (int count = 0;; ++count) {
        // One more than max tells the caller that the line has too many fields, without writing
        // past the array.
        if (count == max) return max + 1;
        const std::size_t space = line.find(' ');
        // A space at the end of the line yields an empty last field, which pointOf relies on.
        fields[count] = line.substr(0, space);
        if (space == std::string_view::npos) return count + 1;
        line.remove_prefix(space + 1);
    }
}

template <typename Number>
bool numberOf(std::string_view field, Number* value) {
    const auto [end, status] = std::from_chars(field.data(), field.data() + field.size(), *value);
    // The whole field must be used up: "12x" and an empty field both fail. A failed call may still
    // have changed *value.
    return status == std::errc() && end == field.data() + field.size();
}

template <typename Number>
bool optionalOf(std::string_view field, Number* value, Number unknown) {
    if (field == "-") {
        *value = unknown;
        return true;
    }
    return numberOf(field, value);
}

// Expects P, eight values and the empty closing field, ten in all. On failure the point may be
// partly filled, so the caller must drop it.
bool pointOf(std::string_view line, GpxPoint* point) {
    std::string_view fields[10];
    if (fieldsOf(line, fields, 10) != 10 || fields[0] != "P") return false;
    point->hasTime = numberOf(fields[1], &point->timeMs);
    if (!point->hasTime || !numberOf(fields[2], &point->latitude) ||
        !numberOf(fields[3], &point->longitude) ||
        !optionalOf(fields[4], &point->elevation, -1e300) ||
        !optionalOf(fields[5], &point->satellites, -1) ||
        !optionalOf(fields[6], &point->hdop, -1.0) || !optionalOf(fields[7], &point->speed, -1.0) ||
        !optionalOf(fields[8], &point->course, -1.0)) {
        return false;
    }
    // The value -1e300 only carries "unknown" out of optionalOf; it is replaced by 0 before the
    // point is used.
    point->hasElevation = point->elevation != -1e300;
    if (!point->hasElevation) point->elevation = 0;
    // A line that no recording writes is damage, like a cut one.
    for (const double value : {point->latitude, point->longitude, point->elevation, point->hdop,
                               point->speed, point->course}) {
        // std::from_chars accepts "inf" and "nan" as numbers, so they have to be turned away here.
        if (!std::isfinite(value)) return false;
    }
    return fields[9].empty() && std::fabs(point->latitude) <= 90 &&
           std::fabs(point->longitude) <= 180 && isWritableTime(point->timeMs);
}

} // namespace

std::string recordedTrackName(const GpxPoint& first) {
    // Sixteen characters keep the time down to the minute, as in 2026-12-23T22:24.
    return "Track of " + utcTimeText(first.timeMs).substr(0, 16) + " UTC";
}

std::string journalStartLine(std::size_t tracksBefore) {
    return "T " + std::to_string(tracksBefore) + "\n";
}

std::string journalSegmentLine() { return "S\n"; }

std::string journalPointLine(const GpxPoint& point) {
    std::string line = "P " + std::to_string(point.timeMs);
    appendField(line, point.latitude, true, 9);
    appendField(line, point.longitude, true, 9);
    appendField(line, point.elevation, point.hasElevation, 3);
    line += ' ';
    line += point.satellites >= 0 ? std::to_string(point.satellites) : "-";
    appendField(line, point.hdop, point.hdop >= 0, 2);
    appendField(line, point.speed, point.speed >= 0, 3);
    appendField(line, point.course, point.course >= 0, 2);
    // The empty last field marks a line written to its end.
    line += " \n";
    return line;
}

std::string journalPathFor(const std::string& gpxPath) { return gpxPath + journalSuffix; }

bool gpxPathOfJournal(const std::string& journalPath, std::string* gpxPath) {
    const std::size_t length = sizeof journalSuffix - 1;
    // The length test comes first so that the subtraction cannot wrap; a path that is nothing but
    // the suffix is refused too.
    if (journalPath.size() <= length ||
        journalPath.compare(journalPath.size() - length, length, journalSuffix) != 0) {
        return false;
    }
    *gpxPath = journalPath.substr(0, journalPath.size() - length);
    return true;
}

// Returns false, with the document unchanged, when there is no valid start line. After that line,
// damage just ends the reading and the points before it are kept.
bool foldJournal(const std::string& journal, GpxDocument* document) {
    std::size_t at = 0;
    bool started = false;
    GpxTrack track;
    std::size_t tracksBefore = 0;
    while (at < journal.size()) {
        const std::size_t end = journal.find('\n', at);
        // A last line without its line end was cut while being written, so it is ignored.
        if (end == std::string::npos) break;
        const std::string_view line(journal.data() + at, end - at);
        at = end + 1;
        if (!started) {
            if (line.size() < 3 || line.substr(0, 2) != "T " ||
                !numberOf(line.substr(2), &tracksBefore)) {
                return false;
            }
            started = true;
            track.segments.emplace_back();
            continue;
        }
        if (line == "S") {
            // Repeated S lines add no empty segments, so just the last segment can be empty.
            if (!track.segments.back().points.empty()) track.segments.emplace_back();
            continue;
        }
        GpxPoint point;
        if (!pointOf(line, &point)) break;
        track.segments.back().points.push_back(point);
    }
    if (!started) return false;
    if (track.segments.back().points.empty() && track.segments.size() > 1)
        track.segments.pop_back();
    // With tracksBefore 1 and two tracks in the file, the second is an earlier save of this
    // recording and makes way for the journal's fuller one. Folding the same journal twice
    // therefore gives the same document.
    if (document->tracks.size() > tracksBefore) document->tracks.resize(tracksBefore);
    if (!track.segments.front().points.empty())
        track.name = recordedTrackName(track.segments.front().points.front());
    document->tracks.push_back(std::move(track));
    return true;
}

bool foldJournalFile(const std::string& journalPath, std::string* error) {
    std::string gpxPath;
    if (!gpxPathOfJournal(journalPath, &gpxPath)) {
        *error = journalPath + ": not a journal";
        return false;
    }
    std::string journal;
    if (!readWholeFile(journalPath.c_str(), SIZE_MAX, &journal, error)) {
        *error = journalPath + ": " + *error;
        return false;
    }
    GpxDocument document;
    struct stat info {};
    // A missing GPX file means starting from an empty document. One that exists but cannot be read
    // stops the fold, leaving both files as they are.
    if (stat(gpxPath.c_str(), &info) == 0 && !readGpxFile(gpxPath.c_str(), &document, error)) {
        *error = gpxPath + ": " + *error;
        return false;
    }
    if (foldJournal(journal, &document) && saveGpxFile(gpxPath.c_str(), document) != 0) {
        *error = gpxPath + ": cannot be written";
        return false;
    }
    // Comes after the save, so a crash in between leaves a journal that can be folded again with
    // the same result.
    unlink(journalPath.c_str());
    return true;
}

} // namespace tracks
