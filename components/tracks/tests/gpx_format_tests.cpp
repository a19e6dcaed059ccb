// GPX reading and writing: what we write passes the published schema and reads back the same;
// files of other programs load; bad files are refused whole with a message naming the fault.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "gpx_reader.h"
#include "gpx_schema.h"
#include "gpx_writer.h"
#include "removed_at_exit.h"

namespace {

using namespace tracks;

// Checks GPX reading and writing in both directions. One test saves a document built in memory,
// runs the schema validator on the file and compares what the reader returns with what was
// written. The others hand literal or generated text straight to readGpx, or time strings to
// parseUtcTime. The small builders for points and text are shared, but no test changes shared
// state, so the tests can run in any order.
GpxPoint pointAt(double latitude, double longitude) {
    GpxPoint point;
    point.latitude = latitude;
    point.longitude = longitude;
    return point;
}

// Gathers what a round trip could lose: markup characters in a name, a negative elevation, the 180
// degree meridian, named and unnamed points, a track of two segments and one of none. Fields not
// set here keep the GpxPoint defaults, so reading an absent value is tested too.
GpxDocument everyKindOfContent() {
    GpxDocument document;
    GpxPoint camp = pointAt(47.123456789, -122.5);
    camp.name = "Camp <north> & \"spring\"";
    camp.hasElevation = true;
    camp.elevation = -12.5;
    document.waypoints.push_back(camp);
    document.waypoints.push_back(pointAt(-33.9, 180.0)); // on the antimeridian, unnamed
    GpxRoute route{"Ridge route", {pointAt(1, 2), pointAt(1.5, 2.5)}};
    route.points[0].name = "Start";
    document.routes.push_back(route);
    GpxPoint full = pointAt(52.5, 13.25);
    full.hasTime = true;
    full.timeMs = 1797983052500; // 2026-12-22T23:44:12.500Z
    full.hasElevation = true;
    full.elevation = 34.125;
    full.satellites = 9;
    full.hdop = 0.8;
    full.speed = 12.5;
    full.course = 271.25;
    // The outer braces make the segment and the inner ones its list of points. The same point
    // opens both segments, so a reader that merged them would be caught by the segment count.
    GpxTrack track{"Morning", {GpxSegment{{full, pointAt(52.6, 13.3)}}, GpxSegment{{full}}}};
    document.tracks.push_back(track);
    document.tracks.push_back(GpxTrack{}); // a track with no segment at all is valid GPX
    return document;
}

// The longitude is passed separately because it may legitimately differ from the written one. The
// tolerances allow for rounding in decimal text, while flags, times, satellite counts and names
// must match exactly. Values are compared even when their flag is false, so an absent elevation or
// time has to read back as the default.
void expectSamePoint(const GpxPoint& read, const GpxPoint& written, double longitude) {
    EXPECT_NEAR(read.latitude, written.latitude, 1e-9);
    EXPECT_NEAR(read.longitude, longitude, 1e-9);
    EXPECT_EQ(read.hasElevation, written.hasElevation);
    EXPECT_NEAR(read.elevation, written.elevation, 1e-3);
    EXPECT_EQ(read.hasTime, written.hasTime);
    EXPECT_EQ(read.timeMs, written.timeMs);
    EXPECT_EQ(read.satellites, written.satellites);
    EXPECT_NEAR(read.hdop, written.hdop, 1e-2);
    EXPECT_NEAR(read.speed, written.speed, 1e-3);
    EXPECT_NEAR(read.course, written.course, 1e-2);
    EXPECT_EQ(read.name, written.name);
}

TEST(GpxFormat, WrittenFileValidatesAndReadsBackTheSame) {
    const std::string folder = orvik_test::folderRemovedAtExit("gpx-format");
    const std::string path = folder + "/all.gpx";
    const GpxDocument written = everyKindOfContent();
    ASSERT_EQ(saveGpxFile(path.c_str(), written), 0);
    std::string report;
    // Only an expectation, so a schema failure still lets the read-back below run and show whether
    // the reader fails as well.
    EXPECT_TRUE(tracks_test::validatesAgainstSchema(path, &report)) << report;

    GpxDocument read;
    std::string error;
    ASSERT_TRUE(readGpxFile(path.c_str(), &read, &error)) << error;
    // The sizes are asserted before the elements are used, since indexing a shorter vector would
    // be undefined behaviour.
    ASSERT_EQ(read.waypoints.size(), 2u);
    expectSamePoint(read.waypoints[0], written.waypoints[0], -122.5);
    // The GPX schema's longitude range includes -180 but excludes 180, so the point written at
    // 180.0 is expected back as -180.0, the same meridian.
    expectSamePoint(read.waypoints[1], written.waypoints[1], -180.0);
    ASSERT_EQ(read.routes.size(), 1u);
    EXPECT_EQ(read.routes[0].name, "Ridge route");
    ASSERT_EQ(read.routes[0].points.size(), 2u);
    expectSamePoint(read.routes[0].points[0], written.routes[0].points[0], 2.0);
    ASSERT_EQ(read.tracks.size(), 2u);
    EXPECT_EQ(read.tracks[0].name, "Morning");
    ASSERT_EQ(read.tracks[0].segments.size(), 2u);
    ASSERT_EQ(read.tracks[0].segments[0].points.size(), 2u);
    expectSamePoint(read.tracks[0].segments[0].points[0], written.tracks[0].segments[0].points[0],
                    13.25);
    EXPECT_TRUE(read.tracks[1].segments.empty());
}

// Written by hand the way other programs write: another prefix for GPX, metadata, a foreign
// namespace's extensions at every level, and elements we do not keep.
const char otherProgramsFile[] = R"(<?xml version="1.0" encoding="UTF-8" standalone="no"?>
<g:gpx xmlns:g="http://www.topografix.com/GPX/1/1" xmlns:x="http://example.org/xx/TrackExt/v2"
    xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" version="1.1" creator="Hand Made"
    xsi:schemaLocation="http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd">
  <g:metadata><g:name>Weekend</g:name><g:time>2024-05-01T07:00:00Z</g:time></g:metadata>
  <g:wpt lat="46.5" lon="8.25"><g:ele>2100</g:ele><g:name>Hut &amp; Pass</g:name>
    <g:sym>Lodge</g:sym><g:extensions><x:Color>Red</x:Color><x:name>not the name</x:name></g:extensions></g:wpt>
  <g:wpt lon="-0.125" lat="-51.0"><g:name>Spring</g:name></g:wpt>
  <g:rte><g:name>Over the top</g:name><g:extensions><x:Kind>hike</x:Kind></g:extensions>
    <g:rtept lat="46.4" lon="8.2"><g:name>Foot</g:name></g:rtept>
    <g:rtept lat="46.45" lon="8.22"/>
  </g:rte>
  <g:trk><g:name>Way up</g:name><g:type>hiking</g:type>
    <g:trkseg>
      <g:trkpt lat="46.40" lon="8.20"><g:ele>1500.5</g:ele><g:time>2024-05-01T07:10:00+02:00</g:time>
        <g:extensions><x:TrackPointExtension><x:hr>120</x:hr><x:speed>9</x:speed></x:TrackPointExtension></g:extensions></g:trkpt>
      <g:trkpt lat="46.41" lon="8.21"><g:time>2024-05-01T05:11:00.25Z</g:time></g:trkpt>
    </g:trkseg>
  </g:trk>
  <g:extensions><x:Anything><x:trk>not a track</x:trk></x:Anything></g:extensions>
</g:gpx>
)";

TEST(GpxFormat, AnotherProgramsFileWithForeignExtensionsLoads) {
    GpxDocument read;
    std::string error;
    // The size leaves out the literal's terminating zero byte, which is not part of the XML.
    ASSERT_TRUE(readGpx(otherProgramsFile, sizeof otherProgramsFile - 1, &read, &error)) << error;
    ASSERT_EQ(read.waypoints.size(), 2u);
    // Shows two things at once: the escaped ampersand is decoded, and the extension's own name
    // element does not replace the waypoint's.
    EXPECT_EQ(read.waypoints[0].name, "Hut & Pass");
    EXPECT_DOUBLE_EQ(read.waypoints[0].elevation, 2100);
    EXPECT_DOUBLE_EQ(read.waypoints[1].latitude, -51.0);
    // This waypoint gives lon before lat, so the attributes must be found by name and not by
    // position.
    EXPECT_DOUBLE_EQ(read.waypoints[1].longitude, -0.125);
    ASSERT_EQ(read.routes.size(), 1u);
    EXPECT_EQ(read.routes[0].name, "Over the top");
    EXPECT_EQ(read.routes[0].points.size(), 2u);
    ASSERT_EQ(read.tracks.size(), 1u);
    EXPECT_EQ(read.tracks[0].name, "Way up");
    ASSERT_EQ(read.tracks[0].segments.size(), 1u);
    const auto& points = read.tracks[0].segments[0].points;
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].timeMs, 1714540200000); // 05:10 UTC
    // The fraction .25 means 250 ms, not 25: 05:11:00.25 is 60250 ms after the first point's
    // 05:10:00.
    EXPECT_EQ(points[1].timeMs, 1714540260250);
    // A negative speed stands for an unknown one. The point's only speed element, with the value
    // 9, belongs to the extension namespace.
    EXPECT_LT(points[0].speed, 0) << "another namespace's speed is not ours";
}

// The loop covers two roots besides GPX 1.1: the 1.0 namespace, and no namespace at all. The body
// is the same for both, so a failure points at how the root is recognised.
TEST(GpxFormat, FileOfGpx10AndOneWithoutNamespaceLoad) {
    for (const char* root : {"<gpx version=\"1.0\" xmlns=\"http://www.topografix.com/GPX/1/0\">",
                             "<gpx version=\"1.1\">"}) {
        const std::string text =
            std::string(root) + "<trk><trkseg><trkpt lat=\"1\" lon=\"2\"/></trkseg></trk></gpx>";
        GpxDocument read;
        std::string error;
        ASSERT_TRUE(readGpx(text.data(), text.size(), &read, &error)) << root << error;
        EXPECT_EQ(pointCount(read), 1u) << root;
    }
}

struct BadFile {
    const char* what;
    std::string text;
    const char* message; // a part of the message that names the problem
};

// Builds one track with a single segment of count identical points. Each point takes 24
// characters, so reserving 30 apiece also covers the closing tags and avoids regrowing a text of
// about 24 MB at a million points.
std::string manyPoints(std::size_t count) {
    std::string text = "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><trkseg>";
    text.reserve(text.size() + count * 30);
    for (std::size_t i = 0; i < count; ++i) text += "<trkpt lat=\"1\" lon=\"2\"/>";
    return text + "</trkseg></trk></gpx>";
}

// The case "cut short" drops the last 10 characters, which ends the text inside the waypoint's
// closing tag, just after its slash.
const std::string good =
    "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\"><wpt lat=\"1\" "
    "lon=\"2\"><ele>3</ele></wpt></gpx>";

// The fixture has no state of its own; it exists so that the one test body runs once for each
// BadFile.
class GpxBadFile : public testing::TestWithParam<BadFile> {};

TEST_P(GpxBadFile, IsRefusedWholeWithItsProblemNamed) {
    const BadFile& bad = GetParam();
    GpxDocument document;
    document.waypoints.push_back(pointAt(5, 6)); // what the caller had stays untouched
    std::string error;
    EXPECT_FALSE(readGpx(bad.text.data(), bad.text.size(), &document, &error));
    // A substring is enough, so wording around the named problem can change without touching the
    // cases.
    EXPECT_NE(error.find(bad.message), std::string::npos) << bad.what << ": " << error;
    ASSERT_EQ(document.waypoints.size(), 1u);
    EXPECT_EQ(document.waypoints[0].latitude, 5);
    // Matters most for faults near the end of the text, such as the point too many, where a reader
    // filling the caller's document directly would already have added a track.
    EXPECT_TRUE(document.tracks.empty());
}

// The cases cover malformed XML, a foreign root, bad coordinates, bad child values, entity
// declarations and the point limit. Coordinates are schema decimals, which have no exponent form,
// so 2e1 is refused although it equals 20.
INSTANTIATE_TEST_SUITE_P(
    Cases, GpxBadFile,
    testing::Values(
        BadFile{"not XML", "This is a text file, not GPX.", "not well-formed XML"},
        BadFile{"empty", "", "cut short"},
        BadFile{"cut short", good.substr(0, good.size() - 10), "cut short"},
        BadFile{"mismatched", "<gpx><wpt lat=\"1\" lon=\"2\"></gpx>", "not well-formed"},
        BadFile{"another format", "<kml><Placemark/></kml>", "not a GPX document"},
        BadFile{"latitude a word", "<gpx><wpt lat=\"north\" lon=\"2\"/></gpx>", "valid lat"},
        BadFile{"latitude past the pole", "<gpx><wpt lat=\"90.5\" lon=\"2\"/></gpx>", "valid lat"},
        BadFile{"longitude missing", "<gpx><rte><rtept lat=\"1\"/></rte></gpx>", "valid lon"},
        BadFile{"longitude with exponent", "<gpx><wpt lat=\"1\" lon=\"2e1\"/></gpx>", "valid lon"},
        BadFile{"elevation a word",
                "<gpx><trk><trkseg><trkpt lat=\"1\" lon=\"2\"><ele>high</ele></trkpt>"
                "</trkseg></trk></gpx>",
                "bad <ele>"},
        BadFile{"time without seconds",
                "<gpx><wpt lat=\"1\" lon=\"2\"><time>2024-05-01T07:10Z</time></wpt></gpx>",
                "bad <time>"},
        BadFile{"satellites negative", "<gpx><wpt lat=\"1\" lon=\"2\"><sat>-3</sat></wpt></gpx>",
                "bad <sat>"},
        BadFile{"entity expansion",
                "<?xml version=\"1.0\"?><!DOCTYPE gpx [<!ENTITY a \"aaaaaaaaaa\">]>"
                "<gpx><wpt lat=\"1\" lon=\"2\"><name>&a;</name></wpt></gpx>",
                "entity declarations"},
        BadFile{"a million and one points", manyPoints(maximumGpxPoints + 1), "more than 1000000"}),
    [](const testing::TestParamInfo<BadFile>& info) {
        std::string name;
        // GoogleTest accepts only letters, digits and underscores here and needs unique names, so
        // two labels may not differ in punctuation alone: "not XML" becomes not_XML.
        for (const char c : std::string(info.param.what)) name += std::isalnum(c) ? c : '_';
        return name;
    });

TEST(GpxFormat, AMillionPointsStillLoad) {
    // The limit is inclusive: this count loads, and one point more is a refused case above.
    const std::string text = manyPoints(maximumGpxPoints);
    GpxDocument read;
    std::string error;
    ASSERT_TRUE(readGpx(text.data(), text.size(), &read, &error)) << error;
    EXPECT_EQ(pointCount(read), maximumGpxPoints);
}

struct TimeCase {
    const char* text;
    bool valid;
    std::int64_t timeMs;
};

// A time without a zone counts as UTC: 07:10:00 gives 1714547400000, which is 7200000 ms later
// than the same clock time at +02:00.
TEST(GpxFormat, UtcTimesReadAndWrite) {
    const TimeCase cases[] = {
        {"1970-01-01T00:00:00Z", true, 0},
        {"2000-02-29T23:59:59.999Z", true, 951868799999},
        {"2024-05-01T07:10:00+02:00", true, 1714540200000},
        {"2024-05-01T07:10:00", true, 1714547400000},
        {"2024-13-01T07:10:00Z", false, 0},
        {"2024-05-01 07:10:00Z", false, 0},
        {"2024-05-01T07:10:00.Z", false, 0},
        {"2024-05-01T07:10:00Zjunk", false, 0},
    };
    for (const TimeCase& c : cases) {
        // Starts at -1 so that the epoch case, whose right answer is 0, cannot pass with an
        // untouched result.
        std::int64_t timeMs = -1;
        EXPECT_EQ(parseUtcTime(c.text, &timeMs), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(timeMs, c.timeMs) << c.text;
        }
    }
    EXPECT_EQ(utcTimeText(951868799999), "2000-02-29T23:59:59.999Z");
}

} // namespace
