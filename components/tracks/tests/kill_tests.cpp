// A recording process killed at random moments: what it leaves is always GPX the schema
// accepts, and once its journal is folded it misses at most the last five seconds of fixes.
#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "gpx_reader.h"
#include "gpx_schema.h"
#include "removed_at_exit.h"
#include "track_journal.h"
#include "track_recorder.h"

namespace {

using namespace tracks;

constexpr std::int64_t start = 1798064652000; // 2026-12-23T22:24:12Z
constexpr std::int64_t fixEveryMs = 100;      // a receiver of 10 fixes a second
constexpr int fixesInFiveSeconds = 50;

double latitudeOf(int fix) { return 10.0 + fix * 1e-6; }

// The child records fixes as fast as it can on a clock of their own times, telling the parent
// the number of each fix appended, until it is killed.
[[noreturn]] void recordUntilKilled(const std::string& folder, int channel) {
    TrackRecorder recorder(folder);
    for (int fix = 0;; ++fix) {
        GpxPoint point;
        point.latitude = latitudeOf(fix);
        point.longitude = 20.0;
        point.hasTime = true;
        point.timeMs = start + fix * fixEveryMs;
        recorder.append(point, fix * fixEveryMs);
        // The recorder's clock, once a second of the fixes' time.
        if (fix % 10 == 9) recorder.tick(fix * fixEveryMs);
        if (write(channel, &fix, sizeof fix) != sizeof fix) _exit(1);
    }
}

bool exists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

TEST(TrackRecordingKilled, AlwaysLeavesValidGpxMissingAtMostTheLastFiveSeconds) {
    std::mt19937 random(16);
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string folder = orvik_test::folderRemovedAtExit("recording-killed");
        const std::string path = folder + "/2026-12-23.gpx";
        int channel[2];
        ASSERT_EQ(pipe(channel), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(channel[0]);
            recordUntilKilled(folder, channel[1]);
        }
        close(channel[1]);
        // Killed once it reported a random number of fixes, in the middle of whatever it does.
        const int killAfter = std::uniform_int_distribution<int>(0, 1500)(random);
        int fix = -1;
        int confirmed = -1;
        while (read(channel[0], &fix, sizeof fix) == sizeof fix) {
            confirmed = fix;
            if (fix >= killAfter) break;
        }
        kill(child, SIGKILL);
        while (read(channel[0], &fix, sizeof fix) == sizeof fix) confirmed = fix;
        close(channel[0]);
        waitpid(child, nullptr, 0);
        ASSERT_GE(confirmed, killAfter);

        std::string report;
        if (exists(path)) {
            EXPECT_TRUE(tracks_test::validatesAgainstSchema(path, &report)) << report;
        }
        std::string error;
        if (exists(journalPathFor(path))) {
            ASSERT_TRUE(foldJournalFile(journalPathFor(path), &error)) << error;
        }
        std::size_t kept = 0;
        if (exists(path)) {
            ASSERT_TRUE(tracks_test::validatesAgainstSchema(path, &report)) << report;
            GpxDocument document;
            ASSERT_TRUE(readGpxFile(path.c_str(), &document, &error)) << error;
            ASSERT_EQ(document.tracks.size(), 1u);
            ASSERT_EQ(document.tracks[0].segments.size(), 1u);
            const auto& points = document.tracks[0].segments[0].points;
            for (; kept < points.size(); ++kept) {
                ASSERT_NEAR(points[kept].latitude, latitudeOf(static_cast<int>(kept)), 1e-9);
                ASSERT_EQ(points[kept].timeMs,
                          start + static_cast<std::int64_t>(kept) * fixEveryMs);
            }
        }
        // Fixes 0 .. kept-1 survived: all but those of the last five seconds before the kill.
        EXPECT_GE(static_cast<int>(kept), confirmed + 1 - fixesInFiveSeconds);
        EXPECT_LE(static_cast<int>(kept), confirmed + 2);
    }
}

} // namespace
