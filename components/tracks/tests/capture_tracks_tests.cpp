// Every receiver capture through the positioning layers into the recorder: the track written
// holds exactly the fixes nmea-decode reports for that capture, in order.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <string>
#include <vector>

#include "gps_stage.h"
#include "gpx_reader.h"
#include "gpx_schema.h"
#include "kalmo/concurrency.h"
#include "receiver_points.h"
#include "removed_at_exit.h"
#include "sentence_stage.h"
#include "track_recorder.h"

namespace {

using namespace tracks;

// Runs each capture along two paths and compares the positions. One path goes through the sentence
// and GPS stages, ReceiverPoints and TrackRecorder into a GPX file that is read back; the other
// parses what the nmea-decode program prints. Both lists drop a position equal to the one before
// it, so they can be matched index by index. The recorder has to be destroyed before its file is
// read.
const std::string captures = ORVIK_SOURCE_DIR "/tests/data/nmea/";

struct Degrees {
    double latitude;
    double longitude;
};

// A fix as the Database takes one: a position record with its time and both coordinates.
bool isFix(unsigned flags) {
    const unsigned needed =
        nimbra::receiverHasTime | nimbra::receiverHasLatitude | nimbra::receiverHasLongitude;
    return (flags & needed) == needed;
}

// Drops only immediate repeats: A, A, B, A becomes A, B, A. Used on both lists, so that a standing
// receiver does not make them differ in length.
void addUnlessRepeated(std::vector<Degrees>& positions, Degrees position) {
    if (!positions.empty() && positions.back().latitude == position.latitude &&
        positions.back().longitude == position.longitude) {
        return;
    }
    positions.push_back(position);
}

// Reads the number right after the key, or gives NAN when the line lacks it. NAN differs from
// every number, so a line without "kind" is skipped by the caller.
double numberAfter(const std::string& line, const char* key) {
    const std::size_t at = line.find(key);
    return at == std::string::npos ? NAN
                                   : std::strtod(line.c_str() + at + std::strlen(key), nullptr);
}

// Takes one record per output line and keeps the position records that isFix accepts. The list is
// also empty when the program cannot be started.
std::vector<Degrees> decodedFixes(const std::string& capture) {
    std::vector<Degrees> positions;
    const std::string command = std::string(NMEA_DECODE) + " --skip-comments '" + capture + "'";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return positions;
    char buffer[1024];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        const std::string line(buffer);
        if (numberAfter(line, "\"kind\":") != static_cast<int>(nimbra::receiverPositionRecord) ||
            !isFix(static_cast<unsigned>(numberAfter(line, "\"flags\":")))) {
            continue;
        }
        addUnlessRepeated(
            positions, {numberAfter(line, "\"latitude\":"), numberAfter(line, "\"longitude\":")});
    }
    pclose(pipe);
    return positions;
}

// The context behind toRecorder. The points object lives as long as one capture, so dates from one
// capture do not carry into the next; the recorder is borrowed.
struct Recording {
    ReceiverPoints points;
    TrackRecorder* recorder;
};

void toRecorder(void* context, const nimbra::ReceiverRecord& record) {
    auto* recording = static_cast<Recording*>(context);
    GpxPoint point;
    switch (recording->points.pointOf(record, systemNowMs(), &point)) {
    case ReceiverPoints::fix: recording->recorder->append(point, steadyNowMs()); break;
    // A lost fix ends the segment, which the comparison does not see because it joins all
    // segments.
    case ReceiverPoints::lostFix: recording->recorder->breakSegment(); break;
    case ReceiverPoints::notAFix: break;
    }
}

void toGps(void* gps, const nimbra::ReceiverRecord& record) {
    static_cast<nimbra::GpsStage*>(gps)->storeRecords(&record, nimbra::receiverRecordSize);
}

// The capture's bytes but its "#" header lines, through the sentence and GPS layers.
void record(const std::string& capture, TrackRecorder& recorder) {
    Recording recording{{}, &recorder};
    nimbra::GpsStage gps;
    nimbra::SentenceStage sentences;
    // The GPS stage is created first, as the sentence stage passes its records on to it.
    ASSERT_TRUE(gps.create(toRecorder, &recording) && sentences.create(toGps, &gps) &&
                gps.start() == 0 && sentences.start() == 0);
    const std::string bytes = tracks_test::readWhole(capture);
    std::string kept;
    for (std::size_t at = 0; at < bytes.size();) {
        // end is one past the line feed, or the end of the bytes for a last line without one, so
        // each kept line keeps its terminator.
        std::size_t end = bytes.find('\n', at);
        end = end == std::string::npos ? bytes.size() : end + 1;
        if (bytes[at] != '#') kept.append(bytes, at, end - at);
        at = end;
    }
    sentences.storeBytes(kept.data(), static_cast<int>(kept.size()));
    // The order matters: the sentence stage must have ended, with its last records passed on,
    // before the GPS stage is told that no more input comes.
    sentences.finishInput();
    sentences.awaitEnd();
    gps.finishInput();
    gps.awaitEnd();
}

std::vector<std::string> captureNames() {
    std::vector<std::string> names;
    if (DIR* directory = opendir(captures.c_str())) {
        while (const dirent* entry = readdir(directory)) {
            const std::string name = entry->d_name;
            if (name.size() > 4 && name.ends_with(".log")) names.push_back(name);
        }
        // A folder that cannot be opened gives an empty list, which the test's minimum of 27 names
        // turns into a failure.
        closedir(directory);
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(CaptureTracks, RecordedPointsAreTheFixesNmeaDecodeGives) {
    ASSERT_EQ(initConcurrency(), 0);
    const std::vector<std::string> names = captureNames();
    ASSERT_GE(names.size(), 27u);
    int withFixes = 0;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string folder = orvik_test::folderRemovedAtExit("capture-tracks");
        std::string file;
        {
            // The inner block ends the recorder's life before the file is opened below; its path
            // is asked for while it still exists.
            TrackRecorder recorder(folder);
            record(captures + name, recorder);
            file = recorder.currentFile();
        }
        const std::vector<Degrees> expected = decodedFixes(captures + name);
        std::vector<Degrees> recorded;
        // No file means nothing was recorded, which passes only if nmea-decode found no fix
        // either.
        if (!file.empty()) {
            GpxDocument document;
            std::string error;
            ASSERT_TRUE(readGpxFile(file.c_str(), &document, &error)) << error;
            std::string report;
            EXPECT_TRUE(tracks_test::validatesAgainstSchema(file, &report)) << report;
            for (const GpxTrack& track : document.tracks) {
                for (const GpxSegment& segment : track.segments) {
                    for (const GpxPoint& point : segment.points)
                        addUnlessRepeated(recorded, {point.latitude, point.longitude});
                }
            }
        }
        // Adds 1 for a capture with at least one expected fix, so that the final check notices if
        // nearly all comparisons were between empty lists.
        withFixes += !expected.empty();
        ASSERT_EQ(recorded.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            // The file holds 9 decimals, so rounding alone can move a value by up to 5e-10, half
            // of this tolerance.
            ASSERT_NEAR(recorded[i].latitude, expected[i].latitude, 1e-9) << "fix " << i;
            ASSERT_NEAR(recorded[i].longitude, expected[i].longitude, 1e-9) << "fix " << i;
        }
    }
    EXPECT_GE(withFixes, 20) << "the captures are mostly of receivers with a fix";
}

} // namespace
