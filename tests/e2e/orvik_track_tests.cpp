// The real orvik on the offscreen platform recording a receiver capture replayed over and over
// through a pseudo-terminal: once it ends, its day's GPX file passes the schema, and holds a
// whole pass of the capture exactly as nmea-decode finds its fixes, and no other position.
// (The first pass may begin before the program has the terminal open.)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e_support.h"
#include "gpx_reader.h"
#include "track_journal.h"

namespace {

namespace fs = std::filesystem;
using e2e::Home;
using e2e::Process;

struct Degrees {
    double latitude;
    double longitude;
};

void addUnlessRepeated(std::vector<Degrees>& positions, Degrees position) {
    if (positions.empty() || positions.back().latitude != position.latitude ||
        positions.back().longitude != position.longitude) {
        positions.push_back(position);
    }
}

double numberAfter(const std::string& line, const std::string& key) {
    const std::size_t at = line.find(key);
    return at == std::string::npos ? NAN : std::strtod(line.c_str() + at + key.size(), nullptr);
}

// Fixes as the Database takes them: position records with time and both coordinates.
std::vector<Degrees> decodedFixes(const std::string& capture) {
    std::vector<Degrees> positions;
    std::string output =
        e2e::capture(e2e::programDirectory() + "/nmea-decode --skip-comments '" + capture + "'");
    std::size_t at = 0;
    while (at < output.size()) {
        std::size_t end = output.find('\n', at);
        if (end == std::string::npos) end = output.size();
        const std::string line = output.substr(at, end - at);
        at = end + 1;
        const unsigned flags = static_cast<unsigned>(numberAfter(line, "\"flags\":"));
        if (numberAfter(line, "\"kind\":") == 1 && (flags & 7) == 7)
            addUnlessRepeated(positions, {numberAfter(line, "\"latitude\":"),
                                          numberAfter(line, "\"longitude\":")});
    }
    return positions;
}

std::vector<Degrees> positionsOf(const tracks::GpxDocument& document) {
    std::vector<Degrees> positions;
    for (const tracks::GpxTrack& track : document.tracks) {
        for (const tracks::GpxSegment& segment : track.segments) {
            for (const tracks::GpxPoint& point : segment.points)
                addUnlessRepeated(positions, {point.latitude, point.longitude});
        }
    }
    return positions;
}

bool samePosition(const Degrees& a, const Degrees& b) {
    return std::abs(a.latitude - b.latitude) <= 1e-9 && std::abs(a.longitude - b.longitude) <= 1e-9;
}

// Whether the whole of run is found, in order and without a gap, in positions.
bool containsRun(const std::vector<Degrees>& positions, const std::vector<Degrees>& run) {
    for (std::size_t start = 0; start + run.size() <= positions.size(); ++start) {
        std::size_t i = 0;
        while (i < run.size() && samePosition(positions[start + i], run[i])) ++i;
        if (i == run.size()) return true;
    }
    return false;
}

// The one file of the folder whose name ends so; empty when there is none or more.
std::string onlyFileEnding(const std::string& folder, const std::string& ending) {
    std::string found;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored)) {
        const std::string name = entry.path().string();
        if (name.size() > ending.size() && name.ends_with(ending)) {
            if (!found.empty()) return std::string();
            found = name;
        }
    }
    return found;
}

TEST(OrvikTrack, AReplayedCaptureIsRecordedFixForFix) {
    if (!e2e::programsPresent({"orvik", "nmea-replay", "nmea-decode", "Database.so"}) ||
        !e2e::toolAvailable("xmllint")) {
        GTEST_SKIP() << "orvik, its tools or xmllint are not there";
    }
    const std::string capture = std::string(ORVIK_SOURCE_DIR) + "/tests/data/nmea/cat-ms352.log";
    const std::vector<Degrees> expected = decodedFixes(capture);
    ASSERT_GT(expected.size(), 30u);

    Home home;
    Process replay(e2e::programDirectory() + "/nmea-replay",
                   {"--baud", "115200", "--skip-comments", "--loop", "--replace-link", "--link",
                    home.portLink(), capture},
                   home, nullptr);
    ASSERT_TRUE(e2e::waitUntil([&] { return fs::exists(home.portLink()); }));
    Process orvik(e2e::programDirectory() + "/orvik", {}, home, nullptr);
    ASSERT_TRUE(e2e::waitUntilRunning(orvik, home));

    // The journal, synced every two seconds, shows when the last fix is in.
    const std::string folder = home.documents() + "/orvik-tracks";
    std::vector<Degrees> journalled;
    const bool complete = e2e::waitUntil([&] {
        const std::string journal = onlyFileEnding(folder, ".gpx.journal");
        tracks::GpxDocument document;
        if (journal.empty() || !tracks::foldJournal(e2e::readFile(journal), &document))
            return false;
        journalled = positionsOf(document);
        return containsRun(journalled, expected);
    });
    EXPECT_TRUE(complete) << journalled.size() << " positions journalled, no whole pass";
    orvik.terminate();
    ASSERT_EQ(orvik.wait(), 0);
    replay.terminate();

    const std::string file = onlyFileEnding(folder, ".gpx");
    std::string listing;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored))
        listing += entry.path().filename().string() + " ";
    ASSERT_FALSE(file.empty()) << "one day's file: " << listing;
    EXPECT_TRUE(onlyFileEnding(folder, ".gpx.journal").empty()) << "no journal after a clean end";
    const std::string report =
        e2e::capture("xmllint --noout --nonet --schema '" + std::string(ORVIK_SOURCE_DIR) +
                     "/tests/data/gpx/gpx-1.1.xsd' '" + file + "' 2>&1");
    EXPECT_NE(report.find("validates"), std::string::npos) << report;
    tracks::GpxDocument document;
    std::string error;
    ASSERT_TRUE(tracks::readGpxFile(file.c_str(), &document, &error)) << error;
    const std::vector<Degrees> recorded = positionsOf(document);
    EXPECT_TRUE(containsRun(recorded, expected));
    for (const Degrees& position : recorded) {
        EXPECT_TRUE(std::any_of(expected.begin(), expected.end(),
                                [&](const Degrees& fix) { return samePosition(fix, position); }))
            << position.latitude << " " << position.longitude << " is no fix of the capture";
    }
}

} // namespace
