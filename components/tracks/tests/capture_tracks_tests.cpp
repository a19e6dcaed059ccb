// Every receiver capture through the positioning layers into the recorder: the track written
// holds exactly the fixes nmea-decode reports for that capture, in order, each with the
// satellites and HDOP of its GGA and the speed and course of its RMC.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "gps_stage.h"
#include "gpx_reader.h"
#include "gpx_schema.h"
#include "gpx_writer.h"
#include "kalmo/concurrency.h"
#include "receiver_points.h"
#include "receiver_status_keeper.h"
#include "removed_at_exit.h"
#include "sentence_stage.h"
#include "track_recorder.h"

namespace {

using namespace tracks;

const std::string captures = ORVIK_SOURCE_DIR "/tests/data/nmea/";

// One position in degrees, the common form in which decoded and recorded fixes are compared.
struct Degrees {
    double latitude;
    double longitude;
};

// A fix as the Database takes one: a position record with its time and both coordinates.
bool isFix(unsigned flags) {
    // All three bits must be set; a time with only a latitude is no fix.
    const unsigned needed =
        nimbra::receiverHasTime | nimbra::receiverHasLatitude | nimbra::receiverHasLongitude;
    return (flags & needed) == needed;
}

// Only neighbours are compared, and exactly: A, A, B, A becomes A, B, A. Both the expected and the
// recorded list pass through here, so several sentences about one fix count once on either side.
void addUnlessRepeated(std::vector<Degrees>& positions, Degrees position) {
    if (!positions.empty() && positions.back().latitude == position.latitude &&
        positions.back().longitude == position.longitude) {
        return;
    }
    positions.push_back(position);
}

// The key includes its quotes and colon, so that it matches a field name and not part of another.
// A missing key gives NAN, which compares unequal to everything.
double numberAfter(const std::string& line, const char* key) {
    const std::size_t at = line.find(key);
    return at == std::string::npos ? NAN
                                   : std::strtod(line.c_str() + at + std::strlen(key), nullptr);
}

// Runs the decoder as a separate program and picks the numbers out of its output, one record to a
// line, without a JSON parser. If the pipe cannot be opened the list is empty.
std::vector<Degrees> decodedFixes(const std::string& capture) {
    std::vector<Degrees> positions;
    const std::string command = std::string(NMEA_DECODE) + " --skip-comments '" + capture + "'";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return positions;
    char buffer[1024];
    // A record has to fit in the buffer, as a longer line would arrive in pieces and its keys
    // could be split.
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        const std::string line(buffer);
        // The kind is tested first, so the flags are looked up only on position records; a line
        // with no kind gives NAN and is skipped.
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

// What a fix's sentences say beside the position, read here straight from the capture's
// lines: by the time of day "hhmmss.ss" of its GGA and RMC.
struct SaidOfFix {
    // -1 means not said, the same value the test expects in a point for which nothing was
    // recorded.
    int satellites = -1;
    double hdop = -1;
    double speedKnots = -1;
    double courseDegrees = -1;
};

// Empty fields are kept, since the fields are later picked by position.
std::vector<std::string> fieldsOf(const std::string& sentence) {
    std::vector<std::string> fields;
    std::stringstream in(sentence);
    for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
    // getline reports no field after a final comma, so "a,b," would give two fields; this adds the
    // empty third.
    if (!sentence.empty() && sentence.back() == ',') fields.emplace_back();
    return fields;
}

// The sentence after "$", up to its checksum when it has one, which must be right.
bool checkedBody(const std::string& line, std::string* body) {
    // Anything before the dollar sign is ignored, so a sentence may start in the middle of a line.
    const std::size_t dollar = line.find('$');
    if (dollar == std::string::npos) return false;
    const std::size_t star = line.find('*', dollar);
    if (star == std::string::npos) {
        *body = line.substr(dollar + 1);
        while (!body->empty() && (body->back() == '\r' || body->back() == '\n')) body->pop_back();
        return true;
    }
    // Two digits must follow the star; a line cut off after "*4" is refused.
    if (star + 3 > line.size()) return false;
    unsigned sum = 0;
    // The NMEA checksum is the exclusive or of the characters between the dollar sign and the
    // star, leaving out both.
    for (std::size_t i = dollar + 1; i < star; ++i) sum ^= static_cast<unsigned char>(line[i]);
    if (std::strtoul(line.substr(star + 1, 2).c_str(), nullptr, 16) != sum) return false;
    *body = line.substr(dollar + 1, star - dollar - 1);
    return true;
}

// Milliseconds of the day of "hhmmss[.sss]".
long timeOfDayOf(const std::string& field) {
    // Too short a field gives -1, a key that no recorded point's time of day can match.
    if (field.size() < 6) return -1;
    // "123519.50" has its seconds from the fifth character on: 755 minutes make 45300000 ms, and
    // 19.50 s brings the result to 45319500.
    const double seconds = std::strtod(field.c_str() + 4, nullptr);
    return (std::stol(field.substr(0, 2)) * 60 + std::stol(field.substr(2, 2))) * 60000 +
           std::lround(seconds * 1000);
}

// The key carries no date, because an undated capture takes its date from the clock at the time of
// the run.
std::map<long, SaidOfFix> saidOfFixes(const std::string& capture) {
    std::map<long, SaidOfFix> said;
    std::stringstream lines(tracks_test::readWhole(capture));
    for (std::string line; std::getline(lines, line);) {
        std::string body;
        // Five characters are the least that hold the two-letter talker and the three-letter type
        // taken below.
        if (line.starts_with("#") || !checkedBody(line, &body) || body.size() < 5) continue;
        const std::vector<std::string> f = fieldsOf(body);
        // Skipping the talker lets GPGGA and GNGGA count alike.
        const std::string type = body.substr(2, 3);
        // Field 6 is the fix quality, where 0 means no fix, and fields 2 and 4 are the
        // coordinates. A sentence without a position says nothing about a fix, so it is passed
        // over.
        if (type == "GGA" && f.size() > 8 && f[6] != "" && f[6] != "0" && f[2] != "" &&
            f[4] != "") {
            // The entry is created or found, so a GGA and an RMC of the same time fill one
            // SaidOfFix between them. Empty fields leave what is already there.
            SaidOfFix& fix = said[timeOfDayOf(f[1])];
            if (!f[7].empty()) fix.satellites = std::atoi(f[7].c_str());
            if (!f[8].empty()) fix.hdop = std::strtod(f[8].c_str(), nullptr);
        } else if (type == "RMC" && f.size() > 8 && f[2] == "A" && f[3] != "" && f[5] != "") {
            // Here fields 7 and 8 are speed in knots and course, where a GGA has satellites and
            // HDOP.
            SaidOfFix& fix = said[timeOfDayOf(f[1])];
            if (!f[7].empty()) fix.speedKnots = std::strtod(f[7].c_str(), nullptr);
            if (!f[8].empty()) fix.courseDegrees = std::strtod(f[8].c_str(), nullptr);
        }
    }
    return said;
}

// The converter lives as long as the recording because it remembers the last date and fix from one
// record to the next.
struct Recording {
    ReceiverPoints points;
    TrackRecorder* recorder;
};

void toRecorder(void* context, const nimbra::ReceiverRecord& record) {
    auto* recording = static_cast<Recording*>(context);
    GpxPoint point;
    // The system clock dates only records from captures that have given no date yet. The test
    // compares times of day alone, so its result does not depend on the day it runs.
    switch (recording->points.pointOf(record, systemNowMs(), &point)) {
    case ReceiverPoints::fix: recording->recorder->append(point, steadyNowMs()); break;
    // Points before and after a lost fix must not be joined, so the recorder is told to break the
    // segment.
    case ReceiverPoints::lostFix: recording->recorder->breakSegment(); break;
    case ReceiverPoints::notAFix: break;
    }
}

// Joins the two layers: the sentence stage calls this with each record it makes, and the GPS stage
// takes it as input.
void toGps(void* gps, const nimbra::ReceiverRecord& record) {
    static_cast<nimbra::GpsStage*>(gps)->storeRecords(&record, nimbra::receiverRecordSize);
}

// The capture's bytes but its "#" header lines, through the sentence and GPS layers.
void record(const std::string& capture, TrackRecorder& recorder) {
    // Declared before the stages, so it is destroyed after them; the sentence stage holds a
    // pointer to it.
    nimbra::ReceiverStatusKeeper keeper;
    recorder.setReceiverStatus(keeper.reader());
    Recording recording{{}, &recorder};
    nimbra::GpsStage gps;
    nimbra::SentenceStage sentences;
    sentences.setStatusKeeper(&keeper);
    // The receiving stage is started before the one that feeds it. A failure here returns from
    // this function only, and the calling test goes on.
    ASSERT_TRUE(gps.create(toRecorder, &recording) && sentences.create(toGps, &gps) &&
                gps.start() == 0 && sentences.start() == 0);
    const std::string bytes = tracks_test::readWhole(capture);
    std::string kept;
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t end = bytes.find('\n', at);
        // The line feed stays with its line, and a last line without one runs to the end of the
        // bytes.
        end = end == std::string::npos ? bytes.size() : end + 1;
        if (bytes[at] != '#') kept.append(bytes, at, end - at);
        at = end;
    }
    sentences.storeBytes(kept.data(), static_cast<int>(kept.size()));
    // The order matters: the sentence stage has to finish before the GPS input is closed, or its
    // last records would come too late. Waiting for the GPS stage then lets the last points reach
    // the recorder.
    sentences.finishInput();
    sentences.awaitEnd();
    gps.finishInput();
    gps.awaitEnd();
    // The recorder outlives the keeper, so it must let go of the reader before this function
    // returns.
    recorder.setReceiverStatus(nullptr);
}

std::vector<std::string> captureNames() {
    std::vector<std::string> names;
    // A folder that cannot be opened gives an empty list, which the test's minimum number of names
    // turns into a failure.
    if (DIR* directory = opendir(captures.c_str())) {
        while (const dirent* entry = readdir(directory)) {
            const std::string name = entry->d_name;
            if (name.size() > 4 && name.ends_with(".log")) names.push_back(name);
        }
        closedir(directory);
    }
    // readdir gives no particular order; sorting keeps runs and their output comparable.
    std::sort(names.begin(), names.end());
    return names;
}

// Each capture is recorded to a file, read back, and checked twice: its positions against the
// decoder's list, and its other values against the sentences themselves. Neither expectation comes
// from the recorder.
TEST(CaptureTracks, RecordedPointsAreTheFixesNmeaDecodeGives) {
    ASSERT_EQ(initConcurrency(), 0);
    const std::vector<std::string> names = captureNames();
    // Without a lower limit, a missing folder would leave the loop empty and much of the test
    // unchecked.
    ASSERT_GE(names.size(), 27u);
    int withFixes = 0;
    int withSatellites = 0, withHdop = 0, withSpeed = 0, withCourse = 0;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string folder = orvik_test::folderRemovedAtExit("capture-tracks");
        std::string file;
        {
            TrackRecorder recorder(folder);
            record(captures + name, recorder);
            // The name is taken while the recorder exists, and the file is read only after the
            // block has destroyed it.
            file = recorder.currentFile();
        }
        const std::vector<Degrees> expected = decodedFixes(captures + name);
        std::vector<Degrees> recorded;
        // With no file the recorded list stays empty, which is right only if the decoder found no
        // fix either.
        if (!file.empty()) {
            GpxDocument document;
            std::string error;
            ASSERT_TRUE(readGpxFile(file.c_str(), &document, &error)) << error;
            std::string report;
            EXPECT_TRUE(tracks_test::validatesAgainstSchema(file, &report)) << report;
            const std::map<long, SaidOfFix> said = saidOfFixes(captures + name);
            for (const GpxTrack& track : document.tracks) {
                for (const GpxSegment& segment : track.segments) {
                    for (const GpxPoint& point : segment.points) {
                        addUnlessRepeated(recorded, {point.latitude, point.longitude});
                        const auto found = said.find(static_cast<long>(point.timeMs % 86400000));
                        // When no sentence is found for the time, every value expected is -1, so a
                        // point carrying details of some other fix fails.
                        const SaidOfFix fix = found != said.end() ? found->second : SaidOfFix{};
                        SCOPED_TRACE(utcTimeText(point.timeMs));
                        EXPECT_EQ(point.satellites, fix.satellites);
                        // HDOP is written with two decimals, so rounding can move it by up to
                        // 0.005.
                        EXPECT_NEAR(point.hdop, fix.hdop, 0.005);
                        // Speed is written in m/s with three decimals, hence the tighter 0.0005.
                        // An unsaid speed stays -1 and is not converted.
                        EXPECT_NEAR(point.speed,
                                    fix.speedKnots < 0 ? -1 : fix.speedKnots * 1852 / 3600, 0.0005);
                        EXPECT_NEAR(point.course, fix.courseDegrees < 0 ? -1 : fix.courseDegrees,
                                    0.005);
                        withSatellites += point.satellites >= 0;
                        withHdop += point.hdop >= 0;
                        withSpeed += point.speed >= 0;
                        withCourse += point.course >= 0;
                    }
                }
            }
        }
        withFixes += !expected.empty();
        // The sizes must agree before the loop below may index both lists.
        ASSERT_EQ(recorded.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            // Nine decimals in the file allow a rounding error of 5e-10 degrees, within this
            // tolerance.
            ASSERT_NEAR(recorded[i].latitude, expected[i].latitude, 1e-9) << "fix " << i;
            ASSERT_NEAR(recorded[i].longitude, expected[i].longitude, 1e-9) << "fix " << i;
        }
    }
    EXPECT_GE(withFixes, 20) << "the captures are mostly of receivers with a fix";
    std::printf("points with satellites %d, HDOP %d, speed %d, course %d\n", withSatellites,
                withHdop, withSpeed, withCourse);
    // Points without details agree with sentences that say nothing, so these limits make sure that
    // real values were compared.
    EXPECT_GT(withSatellites, 500);
    EXPECT_GT(withHdop, 500);
    EXPECT_GT(withSpeed, 500);
    EXPECT_GT(withCourse, 500);
}

} // namespace
