// The shell's modes, window messages and configuration answers, run in-process against the
// real plug-ins.
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "shell_fixture.h"
#include "receiver_dialog.h"
#include "shell_records.h"

namespace {

using namespace orvik;
using shell_test::RunningShell;

// Drives one running shell from outside and checks what it leaves behind. Input goes in as events
// sent in a component's name, as window messages given to windowProcedure, or as configuration
// questions; the checks then read the mode, the recorded events and the components' settings. The
// shell lasts for the whole test program, so the common fixture returns to the map mode first, and
// a test that changes something lasting puts it back. Dialogs and message boxes are answered by
// hooks, set before the event that opens them and removed right after it.
PlatformRect windowRect(PlatformWindow* window) {
    PlatformRect rect{};
    windowGetRect(window, &rect);
    return rect;
}

// An array can be compared in one EXPECT_EQ, and a failure then prints all four sides.
std::array<int, 4> sides(const PlatformRect& rect) {
    return {rect.left, rect.top, rect.right, rect.bottom};
}

class Shell : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps GoogleTest from running the test body, so no test goes on
    // with a shell that did not start.
    void SetUp() override {
        ASSERT_TRUE(running().ok()) << "start-up failed with " << running().startResult;
        running().backToMapMode();
    }
    static RunningShell& running() { return RunningShell::get(); }
};

// The state start-up leaves, before anything else happens.
class ShellStart : public Shell {
protected:
    // Leaves out the return to the map mode, which would end the very introduction that the test
    // wants to find.
    void SetUp() override {
        ASSERT_TRUE(running().ok()) << "start-up failed with " << running().startResult;
    }
};

// Configuration values travel as words, and a record travels as its address. A word of 0 becomes a
// null pointer, so callers assert on it before reading the record.
const ScaleRecord* scaleOf(KalmoWord word) { return reinterpret_cast<const ScaleRecord*>(word); }

// Declared first, so that it also holds when the cases run in one process.
TEST_F(ShellStart, ANewProfileStartsInTheIntroductionAndOkLeadsToTheMap) {
    ShellState& s = shell();
    EXPECT_EQ(s.mode, Mode::introduction);
    // The flag is expected to be cleared by now, although the new profile is what led to the
    // introduction.
    EXPECT_FALSE(s.newProfile);
    ASSERT_NE(s.htmlView, nullptr);
    char16_t text[256] = {};
    htmlViewGetPlainText(s.htmlView, text, 256);
    EXPECT_NE(std::u16string(text).find(u"Welcome to Orvik BE"), std::u16string::npos);
    // The tool bar has no scale record during the introduction; after OK the same key must give
    // the address of one.
    EXPECT_EQ(running().configOf(componentToolBar, "dovraScale"), 0);
    EXPECT_EQ(windowIsVisible(s.window), 1);

    // OK from the shell itself ends the introduction.
    sendEvent(eventTitleOk, 0);
    // The change of mode is complete when sendEvent returns, so the mode and the components'
    // answers can be checked at once.
    EXPECT_EQ(s.mode, Mode::map);
    EXPECT_EQ(s.htmlView, nullptr);
    const ScaleRecord* scale = scaleOf(running().configOf(componentToolBar, "dovraScale"));
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(scale->values[0], 1);
    EXPECT_EQ(running().textConfigOf(componentMapView, "tavloMapSpec"), "database:/map");
    EXPECT_EQ(running().textConfigOf(componentMapView, "tavloLAISpec"), "database:/lai");
    EXPECT_EQ(running().configOf(componentMapView, "tavloDecoration"), 7);
    EXPECT_EQ(running().configOf(componentMapView, "viewerHide"), 0);
    EXPECT_EQ(running().configOf(componentToolBar, "viewerHide"), 0);
    EXPECT_EQ(running().configOf(componentListView, "viewerHide"), 0);
    const auto* menu =
        reinterpret_cast<const MenuDescription*>(running().configOf(componentToolBar, "dovraMenu"));
    ASSERT_NE(menu, nullptr);
    EXPECT_STREQ(menu->title, "Mode");
    // A fatal check, because the lines below index up to 7 and a shorter menu would be read past
    // its end.
    ASSERT_EQ(menu->count, 8);
    EXPECT_STREQ(menu->labels[1], "Receiver\u2026");
    EXPECT_EQ(menu->commands[1], commandReceiver);
    EXPECT_STREQ(menu->labels[2], "Get Track / Waypoints\u2026");
    EXPECT_EQ(menu->commands[2], commandGetTrack);
    EXPECT_STREQ(menu->labels[3], "Export Track / Waypoints\u2026");
    EXPECT_STREQ(menu->labels[4], "Waypoints\u2026");
    EXPECT_STREQ(menu->labels[7], "Exit");
    EXPECT_EQ(menu->commands[7], commandExit);
}

TEST_F(Shell, AnswersItsThreeKeysWholeAndCaseSensitively) {
    ShellState& s = shell();
    Performer* felmar = component(componentFileDevice);
    // The window handle is the answer itself, while the other two keys answer with an address: of
    // a text for the profile's name, of a 64-bit number for the degrees per pixel.
    EXPECT_EQ(componentGetConfig(felmar, 1, "orvikWindowHandle"),
              reinterpret_cast<KalmoWord>(s.window));
    // A changed letter case and a trailing space each give 0, the answer for an unknown key, so
    // neither a loose nor a prefix comparison would pass.
    EXPECT_EQ(componentGetConfig(felmar, 1, "orvikwindowhandle"), 0);
    EXPECT_EQ(componentGetConfig(felmar, 1, "orvikWindowHandle "), 0);
    const auto* profile =
        reinterpret_cast<const char*>(componentGetConfig(felmar, 1, "orvikProfileName"));
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(std::string(profile), "file:" + running().documents + "/orvik.txt");
    const auto* degrees =
        reinterpret_cast<const std::int64_t*>(componentGetConfig(felmar, 1, "orvikDegPerPxl"));
    ASSERT_NE(degrees, nullptr);
    // The offscreen screen reports 96 logical pixels per inch both ways.
    PlatformDc* dc = windowGetDc(s.window);
    const int x = dcGetDeviceCaps(dc, capLogicalPixelsX);
    const int y = dcGetDeviceCaps(dc, capLogicalPixelsY);
    windowReleaseDc(s.window, dc);
    // The expected value below is built for 96, so another density must stop the test here rather
    // than fail there with a misleading number.
    ASSERT_EQ(x, 96);
    ASSERT_EQ(y, 96);
    // Start-up averages the pixel size of both axes. With 96 on each that is 25.4 / 96, about
    // 0.2646 mm, and the factor 0.001 turns it into metres before the conversion to degrees.
    EXPECT_EQ(*degrees, geometryConvertDistanceToDegree(25.4 / 96 * 0.001));
}

TEST_F(Shell, OwnEventsAreIgnoredByTheMapMode) {
    // The two sends differ in their sender alone: under the shell's own performer the command
    // changes nothing, under the test's performer it opens the introduction.
    sendEvent(eventMenuCommand, commandIntroduction);
    EXPECT_EQ(shell().mode, Mode::map);
    running().sendAsComponent(eventMenuCommand, commandIntroduction);
    EXPECT_EQ(shell().mode, Mode::introduction);
}

// The file dialog's answer, given through the platform's hook.
struct DialogAnswer {
    // An empty path makes the hook answer 0, which the shell takes as a cancelled dialog.
    static inline std::u16string path;
    static inline int calls = 0;
    static int answer(void*, PlatformOpenFile* request) {
        ++calls;
        if (path.empty()) return 0;
        // The added 1 copies the terminating zero as well, so the end of the path is marked
        // whatever the buffer held before.
        std::char_traits<char16_t>::copy(request->file, path.c_str(), path.size() + 1);
        return 1;
    }
};

// Answers each box with OK and keeps its text for the test to compare; the caption is checked
// here, so every box shown under this hook is covered.
struct MessageBoxes {
    static inline std::vector<std::u16string> texts;
    static int answer(void*, const PlatformMessageBoxRequest* request) {
        texts.emplace_back(request->text);
        EXPECT_EQ(std::u16string(request->caption), u"Orvik");
        return buttonIdOk;
    }
};

TEST_F(Shell, GetMapCancelledComesBackToTheMapWithTheScale) {
    DialogAnswer::path.clear();
    DialogAnswer::calls = 0;
    hookFileDialog(DialogAnswer::answer, nullptr);
    running().sendAsComponent(eventMenuCommand, commandGetMap);
    hookFileDialog(nullptr, nullptr);
    // Exactly one call proves that the dialog was really opened and that cancelling did not open
    // it again.
    EXPECT_EQ(DialogAnswer::calls, 1);
    EXPECT_EQ(running().eventsWithCode(eventOpenMapDialog).size(), 1u);
    EXPECT_EQ(running().eventsWithCode(eventDialogCancelled).size(), 1u);
    EXPECT_EQ(shell().mode, Mode::map);
    const ScaleRecord* scale = scaleOf(running().configOf(componentToolBar, "dovraScale"));
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(scale->values[2], 800000000);
}

// Turns each byte into one UTF-16 unit, which is right for ASCII alone, so the paths and texts
// given to it must stay within ASCII.
std::u16string toWide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

TEST_F(Shell, AChosenPictureIsLoadedAndCalibratedBySource) {
    const std::string picture =
        std::string(ORVIK_SOURCE_DIR) + "/data/demo/maps/baja-california.jpg";
    DialogAnswer::path = toWide(picture);
    hookFileDialog(DialogAnswer::answer, nullptr);
    running().sendAsComponent(eventMenuCommand, commandGetMap);
    hookFileDialog(nullptr, nullptr);
    const auto loads = running().eventsWithCode(eventLoadMap);
    // Stops the test before loads[0] is read if no load was asked for, and also catches a second
    // load of the same picture.
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_STREQ(reinterpret_cast<const char*>(loads[0].firstWord), "map");
    ASSERT_EQ(shell().mode, Mode::calibration);
    // The map view is narrowed to the new picture by its source address, in quotes inside the
    // filter, since the shell chose it by path and not by an item handle.
    EXPECT_EQ(running().textConfigOf(componentMapView, "tavloMapSpec"),
              "database:/map?filter=source=\"file:" + picture + "\"");
    EXPECT_EQ(running().configOf(componentMapView, "tavloDisableMenuItems"), 126);
    // The calibration takes away the specification that the map mode sets to "database:/lai".
    EXPECT_EQ(running().configOf(componentMapView, "tavloLAISpec"), 0);
    EXPECT_EQ(running().configOf(componentToolBar, "dovraEnableInput"), 1);

    // Clears the record so that the count below holds events from the OK alone.
    running().clearEvents();
    running().sendAsComponent(eventTitleOk, 0);
    EXPECT_EQ(running().eventsWithCode(eventStoreCalibration).size(), 1u);
    EXPECT_EQ(shell().mode, Mode::map);
}

TEST_F(Shell, APictureWhoseNameHoldsAQuoteIsCalibratedByItsEscapedSource) {
    // The file's name is a"b.jpg. The quote has to reach the filter with a backslash before it,
    // otherwise it would end the quoted source early.
    const std::string picture = running().documents + "/a\"b.jpg";
    std::filesystem::copy_file(
        std::string(ORVIK_SOURCE_DIR) + "/data/demo/maps/baja-california.jpg", picture,
        std::filesystem::copy_options::overwrite_existing);
    DialogAnswer::path = toWide(picture);
    hookFileDialog(DialogAnswer::answer, nullptr);
    running().sendAsComponent(eventMenuCommand, commandGetMap);
    hookFileDialog(nullptr, nullptr);
    ASSERT_EQ(shell().mode, Mode::calibration);
    EXPECT_EQ(running().textConfigOf(componentMapView, "tavloMapSpec"),
              "database:/map?filter=source=\"file:" + running().documents + "/a\\\"b.jpg\"");
    // OK must also end a calibration whose filter holds an escaped name.
    running().sendAsComponent(eventTitleOk, 0);
    EXPECT_EQ(shell().mode, Mode::map);
}

// A 24-bit BMP header and rows for a picture of the size, every pixel grey.
std::string bmpOfSize(int width, int height) {
    // BMP rows are padded to a multiple of four bytes: a width of 64 needs 192 bytes as it is,
    // while 10001 needs 30003 and is rounded up to 30004.
    const int row = (width * 3 + 3) / 4 * 4;
    // 54 bytes are the 14-byte file header and the 40-byte information header. A 64 x 64 picture
    // comes to 54 + 192 * 64 = 12342 bytes.
    const std::uint32_t fileSize = 54 + static_cast<std::uint32_t>(row) * height;
    std::string out(fileSize, '\x40');
    // Writes the lowest byte first, as the format asks, whatever the byte order of the machine
    // running the test.
    const auto put32 = [&](size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, fileSize);
    put32(6, 0);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    put32(22, static_cast<std::uint32_t>(height));
    // One write fills two 16-bit fields: one colour plane in the low half and 24 bits per pixel in
    // the high half.
    put32(26, 1 | (24u << 16));
    put32(30, 0);
    put32(34, static_cast<std::uint32_t>(row) * height);
    put32(38, 2835);
    put32(42, 2835);
    put32(46, 0);
    put32(50, 0);
    return out;
}

// An uncompressed 8-bit grey TIFF of the size, as GDAL reads it: the header, one directory of
// nine entries, then the rows.
std::string tiffOfSize(std::uint32_t width, std::uint32_t height) {
    // The length is given because the signature ends in a zero byte, at which a plain C string
    // would stop. "II" announces little-endian numbers, which is how put writes them.
    std::string out("II*\0", 4);
    const auto put = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    constexpr std::uint32_t entries = 9, directory = 8;
    // The pixel data follows the directory: 8 + 2 + 9 * 12 + 4 = 122. A change in the number of
    // entry calls must change entries too, or this offset points to the wrong place.
    constexpr std::uint32_t rows = directory + 2 + entries * 12 + 4;
    put(directory, 4);
    put(entries, 2);
    // Writes the 12 bytes of one entry with a count of 1. A short value fits the same four bytes,
    // because its low bytes come first.
    const auto entry = [&](std::uint32_t tag, std::uint32_t type, std::uint32_t value) {
        put(tag, 2);
        put(type, 2);
        put(1, 4);
        put(value, 4);
    };
    constexpr std::uint32_t shortType = 3, longType = 4;
    // TIFF wants the entries in ascending order of their tags, so a new one has to go in at its
    // place and not at the end.
    entry(256, longType, width);
    entry(257, longType, height);
    entry(258, shortType, 8);
    entry(259, shortType, 1);
    entry(262, shortType, 1);
    entry(273, longType, rows);
    entry(277, shortType, 1);
    // All rows form a single strip, so one offset and one byte count are enough and both fit
    // inside their entries.
    entry(278, longType, height);
    entry(279, longType, width * height);
    // A zero offset ends the chain of directories.
    put(0, 4);
    out.append(static_cast<std::size_t>(width) * height, '\x40');
    return out;
}

// The test chart with the picture size its header gives replaced.
std::string chartOfSize(const std::string& size) {
    std::ifstream in(ORVIK_SOURCE_DIR "/tests/data/maps/kap/mercator-chart.kap", std::ios::binary);
    std::string chart{std::istreambuf_iterator<char>(in), {}};
    const std::size_t at = chart.find("RA=160,240");
    // The length 10 is that of "RA=160,240". Just the header's size changes and the rows stay as
    // they were, so the size has to be refused on the header's word. If the text is not found, the
    // chart stays unchanged and the case expecting a size error fails.
    if (at != std::string::npos) chart.replace(at, 10, "RA=" + size);
    return chart;
}

// The content is a std::string because several cases hold zero bytes, and the file's extension
// goes with the format the case imitates.
struct LoadFailureCase {
    const char* label;
    const char* file;
    std::string content;
    const char16_t* message;
};

void PrintTo(const LoadFailureCase& c, std::ostream* out) { *out << c.label; }

// Joins the common fixture's return to the map mode with a parameter, which TEST_P needs from the
// fixture.
class ShellLoadFailure : public Shell, public ::testing::WithParamInterface<LoadFailureCase> {};

TEST_P(ShellLoadFailure, IsReportedWithItsCauseAndTheMapModeReturns) {
    const std::string broken = running().documents + "/" + GetParam().file;
    // The temporary stream is closed at the end of this statement, so the whole content is on disk
    // before the shell opens the file.
    std::ofstream(broken, std::ios::binary) << GetParam().content;
    DialogAnswer::path = toWide(broken);
    MessageBoxes::texts.clear();
    hookFileDialog(DialogAnswer::answer, nullptr);
    hookMessageBox(MessageBoxes::answer, nullptr);
    running().sendAsComponent(eventMenuCommand, commandGetMap);
    hookFileDialog(nullptr, nullptr);
    hookMessageBox(nullptr, nullptr);
    EXPECT_EQ(shell().mode, Mode::map);
    // One box exactly: a failure that is reported twice or not at all fails here, before the text
    // is read.
    ASSERT_EQ(MessageBoxes::texts.size(), 1u);
    EXPECT_EQ(MessageBoxes::texts[0], GetParam().message);
}

// A chosen picture with a calibration beside it: the answer to "Keep" or "Calibrate".
struct CalibrationChoice {
    // Counts the buttons from 1, so 1 answers "Keep" and 2 answers "Calibrate" in the order in
    // which they are offered.
    static inline int answer = 1;
    static inline std::vector<std::u16string> texts;
    static inline std::vector<std::vector<std::u16string>> buttons;
    static int choose(void*, const PlatformMessageBoxRequest* request) {
        texts.emplace_back(request->text);
        std::vector<std::u16string> names;
        for (int i = 0; i < request->buttonCount; ++i) names.emplace_back(request->buttons[i]);
        buttons.push_back(names);
        // A box without buttons of its own is a plain message and is closed with OK, so the preset
        // answer does not matter for it.
        return request->buttonCount > 0 ? answer : buttonIdOk;
    }
};

class ShellCalibrationFile : public Shell {
protected:
    // The demo picture copied to the documents with the given world file beside it, chosen.
    void getMapWithWorldFile(const std::string& name, const std::string& worldFile, int answer) {
        const std::string picture = running().documents + "/" + name + ".jpg";
        std::filesystem::copy_file(
            std::string(ORVIK_SOURCE_DIR) + "/data/demo/maps/baja-california.jpg", picture,
            std::filesystem::copy_options::overwrite_existing);
        // A world file is found by its name: the picture's name with .jgw in place of .jpg, in the
        // same folder.
        std::ofstream(running().documents + "/" + name + ".jgw") << worldFile;
        worldFilePath = running().documents + "/" + name + ".jgw";
        DialogAnswer::path = toWide(picture);
        CalibrationChoice::answer = answer;
        // The lists are static and would still hold the boxes of an earlier test, which would
        // upset the counts.
        CalibrationChoice::texts.clear();
        CalibrationChoice::buttons.clear();
        hookFileDialog(DialogAnswer::answer, nullptr);
        hookMessageBox(CalibrationChoice::choose, nullptr);
        running().sendAsComponent(eventMenuCommand, commandGetMap);
        hookFileDialog(nullptr, nullptr);
        hookMessageBox(nullptr, nullptr);
    }
    std::string worldFilePath;
};

TEST_F(ShellCalibrationFile, KeepIsOfferedFirstAndKeepsTheMapAsItCame) {
    // The six lines of a world file are the pixel's width, two rotation terms, the pixel's height,
    // negative because rows run downwards, and the position of the first pixel's centre. Here that
    // is a step of 0.0191 across and -0.018 down, from -120.66, 30.75.
    getMapWithWorldFile("keep", "0.0191\n0\n0\n-0.018\n-120.66\n30.75\n", 1);
    ASSERT_EQ(CalibrationChoice::texts.size(), 1u);
    EXPECT_EQ(CalibrationChoice::texts[0],
              toWide("The map is calibrated by " + worldFilePath + "."));
    EXPECT_EQ(CalibrationChoice::buttons[0], (std::vector<std::u16string>{u"Keep", u"Calibrate"}));
    EXPECT_EQ(shell().mode, Mode::map);
}

TEST_F(ShellCalibrationFile, CalibrateStillOpensTheCalibration) {
    getMapWithWorldFile("again", "0.0191\n0\n0\n-0.018\n-120.66\n30.75\n", 2);
    ASSERT_EQ(CalibrationChoice::texts.size(), 1u);
    // The same file and the same question as with "Keep"; the chosen button alone decides whether
    // the calibration opens.
    EXPECT_EQ(shell().mode, Mode::calibration);
}

TEST_F(ShellCalibrationFile, ARefusedFileIsNamedWithItsLineAndTheMapIsCalibratedAfresh) {
    // The fourth line has a comma for the decimal point, so the file is refused. The answer 1 goes
    // unused, because no choice is offered.
    getMapWithWorldFile("bad", "0.0191\n0\n0\n-0,018\n-120.66\n30.75\n", 1);
    ASSERT_EQ(CalibrationChoice::texts.size(), 1u);
    EXPECT_EQ(CalibrationChoice::buttons[0].size(), 0u) << "a message, not a choice";
    EXPECT_NE(CalibrationChoice::texts[0].find(
                  toWide(worldFilePath + ", line 4: \"-0,018\" is not a number")),
              std::u16string::npos);
    EXPECT_EQ(shell().mode, Mode::calibration);
}
// Each cause is met by a file that gets just far enough. The BMP keeps 3000 of its 12342 bytes and
// the TIFF 1000 of 4218, so their headers are whole and the pixels run out. A side of 10001 is one
// pixel over the limit. The text TIFF has the right signature with no directory behind it.
INSTANTIATE_TEST_SUITE_P(
    Causes, ShellLoadFailure,
    ::testing::Values(
        LoadFailureCase{"text", "broken.jpg", "not a picture",
                        u"Failed to load map: not a picture Orvik can read."},
        // A JPEG start and a frame header, then nothing: the end-of-image marker never comes.
        LoadFailureCase{"cutJpeg", "cut.jpg",
                        std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01"
                                    "\x00\x01\x00\x00",
                                    20),
                        u"Failed to load map: the file is damaged or cut short."},
        LoadFailureCase{"cutBmp", "cut.bmp", bmpOfSize(64, 64).substr(0, 3000),
                        u"Failed to load map: the file is damaged or cut short."},
        LoadFailureCase{"wide", "wide.bmp", bmpOfSize(10001, 1),
                        u"Failed to load map: too large: 10001 x 1 (the limit is 10000 px a "
                        u"side)."},
        LoadFailureCase{"wideTiff", "wide.tif", tiffOfSize(10001, 2),
                        u"Failed to load map: too large: 10001 x 2 (the limit is 10000 px a "
                        u"side)."},
        LoadFailureCase{"highChart", "high.kap", chartOfSize("160,12000"),
                        u"Failed to load map: too large: 160 x 12000 (the limit is 10000 px a "
                        u"side)."},
        LoadFailureCase{"cutTiff", "cut.tif", tiffOfSize(64, 64).substr(0, 1000),
                        u"Failed to load map: the file is damaged or cut short."},
        LoadFailureCase{"textTiff", "text.tif", std::string("II*\0 is where a TIFF starts", 27),
                        u"Failed to load map: not a picture Orvik can read."}),
    [](const ::testing::TestParamInfo<LoadFailureCase>& info) {
        return std::string(info.param.label);
    });

TEST_F(Shell, CalibrateFromTheListFiltersByIdAndJumpsToTheMap) {
    // The record's address is the payload, so the record must outlive the send; as a local of the
    // test it does.
    const ItemCommandRecord command{7, commandListCalibrate, {}, 0, 0};
    running().sendAsComponent(eventItemMenuEntry, reinterpret_cast<KalmoWord>(&command));
    ASSERT_EQ(shell().mode, Mode::calibration);
    EXPECT_EQ(running().textConfigOf(componentMapView, "tavloMapSpec"),
              "database:/map?filter=id=7");
    const auto jumps = running().eventsWithCode(eventJumpToMap);
    ASSERT_EQ(jumps.size(), 1u);
    // The jump carries the item handle itself, not the address of the record that came in, and its
    // sender shows that the shell sent it.
    EXPECT_EQ(jumps[0].payload, 7);
    EXPECT_EQ(jumps[0].sender, reinterpret_cast<KalmoWord>(shell().eventPerformer));

    // Edit Sample is passed on with the same record, as the map view lays it out; the map
    // view's dialog that follows is closed at once.
    ItemCommandRecord edit{7, commandEditSample, {}, 10, 10};
    // The point needs its kind and type set before the send, as the map view's own record would
    // have them.
    geometryInitObject(&edit.point, geometryKindPoint, geometryTypeScreen);
    hookDialog([](void*, PlatformWindow* dialog) { dialogEnd(dialog, buttonIdCancel); }, nullptr);
    running().sendAsComponent(eventItemMenuEntry, reinterpret_cast<KalmoWord>(&edit));
    hookDialog(nullptr, nullptr);
    const auto edits = running().eventsWithCode(eventOpenCalibration);
    ASSERT_EQ(edits.size(), 1u);
    // Equal addresses show that the record is handed on as it came and not copied.
    EXPECT_EQ(edits[0].payload, reinterpret_cast<KalmoWord>(&edit));
}

TEST_F(Shell, JumpToFromTheListSendsTheItem) {
    const ItemCommandRecord command{3, commandJumpTo, {}, 0, 0};
    running().sendAsComponent(eventItemMenuEntry, reinterpret_cast<KalmoWord>(&command));
    // Unlike the list's Calibrate, a jump leaves the mode as it was.
    EXPECT_EQ(shell().mode, Mode::map);
    const auto jumps = running().eventsWithCode(eventJumpToMap);
    ASSERT_EQ(jumps.size(), 1u);
    EXPECT_EQ(jumps[0].payload, 3);
}

TEST_F(Shell, FullScreenTogglesAndLeavingTheMapKeepsTheFlag) {
    ShellState& s = shell();
    const PlatformRect before = windowRect(s.window);
    running().sendAsComponent(eventFullScreenToggle, 0);
    // fullScreen is what the user asked for, and fullScreenApplied is whether the window is full
    // screen at the moment; the two part as soon as the map mode is left.
    EXPECT_TRUE(s.fullScreen);
    EXPECT_EQ(running().configOf(componentToolBar, "viewerHide"), 1);
    EXPECT_EQ(running().configOf(componentListView, "viewerHide"), 1);

    // Leaving the map mode leaves full screen but remembers it for the way back.
    running().sendAsComponent(eventMenuCommand, commandIntroduction);
    EXPECT_TRUE(s.fullScreen);
    EXPECT_FALSE(s.fullScreenApplied);
    const PlatformRect during = windowRect(s.window);
    EXPECT_EQ(during.left, before.left);
    EXPECT_EQ(during.right, before.right);
    EXPECT_EQ(during.bottom, before.bottom);

    running().sendAsComponent(eventTitleOk, 0);
    // Coming back to the map mode puts the remembered full screen into effect again without
    // another toggle.
    EXPECT_TRUE(s.fullScreenApplied);
    running().sendAsComponent(eventFullScreenToggle, 0);
    EXPECT_FALSE(s.fullScreen);
    // The rectangle from before the first toggle must return exactly, even though full screen was
    // entered twice in between.
    EXPECT_EQ(sides(windowRect(s.window)), sides(before));
    EXPECT_EQ(running().configOf(componentToolBar, "viewerHide"), 0);
}

TEST_F(Shell, HelpOpensTheTopicOfTheMode) {
    // The help message asks for the topic of the current mode, here the map's main view; the
    // menu's Help command below opens the contents instead.
    windowProcedure(shell().window, messageHelp, 0, 0);
    char16_t location[1200] = {};
    ASSERT_GT(helpGetLocation(location, 1200), 0);
    const std::u16string shown(location);
    EXPECT_NE(shown.find(u"OrvikBE.htm#mainView"), std::u16string::npos)
        << std::string(shown.begin(), shown.end());
    running().sendAsComponent(eventMenuCommand, commandHelp);
    helpGetLocation(location, 1200);
    EXPECT_NE(std::u16string(location).find(u"#Main_Contents"), std::u16string::npos);
    // Closes the help again, so that the tests that follow do not start with it open.
    helpClose();
}

TEST_F(Shell, ChildNotificationsTravelAsEventElevenAndReturnTheResult) {
    // The list view answers the notifications of its own control and 0 for others.
    PlatformNotifyHeader header{nullptr, 77, -12345};
    const PlatformWord answer =
        windowProcedure(shell().window, messageNotify, 77, reinterpret_cast<PlatformWord>(&header));
    EXPECT_EQ(answer, 0);
    const auto notes = running().eventsWithCode(eventControlNotification);
    ASSERT_EQ(notes.size(), 1u);
    // The event's payload is the address of a record whose first word is the window message, which
    // is how a component tells a notification from other forwarded messages.
    EXPECT_EQ(notes[0].firstWord, static_cast<KalmoWord>(messageNotify));
}

TEST_F(Shell, AStylusDragIsCapturedFromPressToRelease) {
    ShellState& s = shell();
    // Hovering without a button is no pen.
    windowProcedure(s.window, messageMouseMove, 0, platformPackPoint(5, 6));
    EXPECT_TRUE(running().eventsWithCode(eventStylus).empty());
    EXPECT_FALSE(s.mouseCaptured);

    windowProcedure(s.window, messageLeftButtonDown, keyStateLeftButton,
                    platformPackPoint(100, 120));
    EXPECT_TRUE(s.mouseCaptured);
    // The shell's own flag and the platform's capture are checked side by side, since a drag that
    // leaves the window depends on the second one.
    EXPECT_EQ(windowGetCapture(), s.window);
    windowProcedure(s.window, messageMouseMove, keyStateLeftButton, platformPackPoint(110, 125));
    windowProcedure(s.window, messageLeftButtonUp, 0, platformPackPoint(110, 125));
    EXPECT_FALSE(s.mouseCaptured);
    EXPECT_EQ(windowGetCapture(), nullptr);
    // Three events are the press, the move and the release; the hovering move at the start must
    // not add a fourth.
    EXPECT_EQ(running().eventsWithCode(eventStylus).size(), 3u);
}

TEST_F(Shell, ExitAsksTheWindowToCloseWhichEndsTheLoop) {
    ShellState& s = shell();
    // The tool bar's "Exit", and the exit request that a part outside this system may send.
    const KalmoWord triggers[][2] = {{eventMenuCommand, commandExit}, {eventExitRequest, 0}};
    for (const auto& trigger : triggers) {
        // The first trigger leaves the shell in the exit mode, so the second needs the map mode
        // again to be tested from the same start.
        running().backToMapMode();
        s.quit = false;
        running().sendAsComponent(trigger[0], trigger[1]);
        EXPECT_EQ(s.mode, Mode::exit) << trigger[0];
        // Without the close request the loop below would never end.
        ASSERT_TRUE(s.quit) << trigger[0];
        EXPECT_EQ(windowIsValid(s.window), 1); // closing does not destroy it
        // The loop returns at once because quit is already set, and 0 is its result for an
        // ordinary end.
        EXPECT_EQ(runMessageLoop(), 0);
        // The shell is shared with the other tests, so a flag left set would end their message
        // loops too.
        s.quit = false;
    }
}

} // namespace

namespace {

// The Receiver dialog as a user fills it: a device typed in, Auto, even parity; OK applies it to
// the positioning plug-in and saves the profile with it. Cancel changes nothing.
TEST_F(Shell, TheReceiverDialogAppliesAndSavesItsSettings) {
    // Read first for two uses: to show that Cancel changes nothing, and to put the settings back
    // at the end.
    const std::string before = running().textConfigOf(componentPositioning, "nimbraControl");
    ASSERT_NE(before.find("baudrate="), std::string::npos) << before;

    hookDialog([](void*, PlatformWindow* dialog) { dialogEnd(dialog, buttonIdCancel); }, nullptr);
    running().sendAsComponent(eventMenuCommand, commandReceiver);
    hookDialog(nullptr, nullptr);
    EXPECT_EQ(running().textConfigOf(componentPositioning, "nimbraControl"), before);

    hookDialog(
        [](void*, PlatformWindow* dialog) {
            dialogSetItemText(dialog, receiverWhere, u"/dev/orvik-test-receiver");
            dialogCheckRadio(dialog, receiverBaudFirst, receiverBaudAuto, receiverBaudAuto);
            dialogCheckRadio(dialog, receiverParityNone, receiverParityNone + 2,
                             receiverParityNone + 2);
            // OK goes through the dialog's own command handling, which reads the controls; ending
            // the dialog directly would pass that by.
            messageSend(dialog, messageCommand, buttonIdOk, 0);
        },
        nullptr);
    running().sendAsComponent(eventMenuCommand, commandReceiver);
    hookDialog(nullptr, nullptr);
    const std::string after = running().textConfigOf(componentPositioning, "nimbraControl");
    // Shows that receiverParityNone + 2, the third parity button, is the even one.
    EXPECT_NE(after.find("parity=even;"), std::string::npos) << after;
    EXPECT_NE(after.find("device=/dev/orvik-test-receiver;"), std::string::npos) << after;
    EXPECT_NE(after.find("autobaud=1;"), std::string::npos) << after;

    std::ifstream in(running().documents + "/orvik.txt");
    const std::string profile{std::istreambuf_iterator<char>(in), {}};
    // The file is read while the shell is still running, so the settings must have been saved by
    // the OK itself and not by the save at exit.
    EXPECT_NE(profile.find("device=/dev/orvik-test-receiver;autobaud=1;"), std::string::npos)
        << profile;

    // Back as it was, for the cases that follow.
    putConfig(componentPositioning, config::nimbraControl,
              reinterpret_cast<KalmoWord>(before.c_str()));
}

} // namespace
