// The recorder's processor time for three hours of a receiver giving 10 fixes a second, run as
// fast as it goes on the fixes' own clock (journal synced every 2 s, the whole file replaced
// every minute, the last 24 h of tracks made again every minute, as in the program), against
// 1 % of a core over each simulated hour. Each fix's GGA and RMC go through the receiver's
// status, where the points find their satellites, HDOP, speed and course; the day before holds
// twelve hours of 10 fixes a second for the history. The journal and the files are real, in a
// temporary folder under /tmp. The last line is the worst hour's ratio; below 1 meets the
// target.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "gpx_writer.h"
#include "receiver_points.h"
#include "receiver_status_keeper.h"
#include "track_recorder.h"
#include "trail_board.h"

namespace {

double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

constexpr int fixesPerSecond = 10;
constexpr int hours = 3;
constexpr double unitsPerDegree = 18014398509481984.0; // 2^54

// A receiver's record of a walk heading north-east, with its time and altitude.
nimbra::ReceiverRecord fixRecord(long fix) {
    nimbra::ReceiverRecord record{};
    record.kind = nimbra::receiverPositionRecord;
    record.flags = nimbra::receiverHasTime | nimbra::receiverHasLatitude |
                   nimbra::receiverHasLongitude | nimbra::receiverHasAltitude;
    const long ms = fix * (1000 / fixesPerSecond);
    const long seconds = ms / 1000;
    record.time = CalendarTime{2026,
                               12,
                               0,
                               19,
                               static_cast<std::uint16_t>(seconds / 3600),
                               static_cast<std::uint16_t>(seconds / 60 % 60),
                               static_cast<std::uint16_t>(seconds % 60),
                               static_cast<std::uint16_t>(ms % 1000)};
    record.latitude = static_cast<std::int64_t>(-(47.0 + fix * 1e-6) * unitsPerDegree);
    record.longitude = static_cast<std::int64_t>((8.0 + fix * 1.3e-6) * unitsPerDegree);
    record.altitude = 400000 + fix % 1000;
    return record;
}

} // namespace

int main() {
    char pattern[] = "/tmp/recording-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 1;
    const std::string folder = pattern;
    double worst = 0;
    // 2026-12-19T00:00Z, the recording's day, and twelve hours of the day before.
    constexpr std::int64_t dayStartMs = 1797638400000;
    {
        tracks::GpxDocument before;
        before.tracks.emplace_back();
        before.tracks[0].segments.emplace_back();
        for (long fix = 0; fix < 12L * 3600 * fixesPerSecond; ++fix) {
            tracks::GpxPoint point;
            point.latitude = 46.0 + fix * 1e-6;
            point.longitude = 8.0;
            point.hasTime = true;
            point.timeMs = dayStartMs - 12L * 3600000 + fix * (1000 / fixesPerSecond);
            before.tracks[0].segments[0].points.push_back(point);
        }
        if (tracks::saveGpxFile((folder + "/2026-12-18.gpx").c_str(), before) != 0) return 1;
    }
    {
        nimbra::ReceiverStatusKeeper status;
        tracks::TrailBoard board;
        tracks::TrackRecorder recorder(folder, {}, &board);
        recorder.setReceiverStatus(status.reader());
        tracks::ReceiverPoints points;
        nimbra::SentenceNews gga;
        gga.position = true;
        gga.satellitesUsed = 9;
        gga.hdop = 0.8;
        nimbra::SentenceNews rmc;
        rmc.position = rmc.motion = rmc.speedGiven = rmc.courseGiven = true;
        rmc.speedKnots = 2.5;
        rmc.courseDegrees = 45;
        const long perHour = 3600L * fixesPerSecond;
        for (int hour = 0; hour < hours; ++hour) {
            const double before = processSeconds();
            for (long fix = hour * perHour; fix < (hour + 1) * perHour; ++fix) {
                const nimbra::ReceiverRecord record = fixRecord(fix);
                const std::int64_t nowMs = fix * (1000 / fixesPerSecond);
                // The fix's two sentences, each read and passed on as a record.
                for (const nimbra::SentenceNews* news : {&gga, &rmc}) {
                    status.noteSentence(*news, record);
                    tracks::GpxPoint point;
                    if (points.pointOf(record, 0, &point) == tracks::ReceiverPoints::fix)
                        recorder.append(point, nowMs);
                }
                // The recorder's clock thread ticks once a second, and makes the history again
                // once a minute.
                if (fix % fixesPerSecond == 0) recorder.tick(nowMs);
                if (fix % (60 * fixesPerSecond) == 0) recorder.refreshHistory(dayStartMs + nowMs);
            }
            const double used = processSeconds() - before;
            const double ratio = used / (0.01 * 3600);
            std::printf("hour %d: %ld fixes, %.3f s of processor time, %.4f %% of a core (%.3f)\n",
                        hour + 1, perHour, used, used / 3600 * 100, ratio);
            worst = std::max(worst, ratio);
        }
        const double before = processSeconds();
        recorder.finish();
        std::printf("writing %ld points at the end: %.3f s\n", hours * perHour,
                    processSeconds() - before);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::printf("recording ratio (worst hour's processor time against 1 %% of a core): %.3f\n",
                worst);
    return 0;
}
