// The calibration dialog: validation, samples written, switching, GPS and tapped positions.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "angle_text.h"
#include "calibration_dialog.h"
#include "orvik/records.h"
#include "orvik/text.h"
#include "decoration_text.h"
#include "view_fixture.h"

namespace tavlo_test {
namespace {

using Script = std::function<void(PlatformWindow*)>;

// Carries the script into the dialog hook and the message box texts back out. Both lists grow
// together in answerBox, so equal indices belong to the same box.
struct Driver {
    Script script;
    std::vector<std::u16string> messages;
    std::vector<std::u16string> captions;
};

// Runs while the dialog is open. A script that clicked OK may already have ended the dialog, so
// the window is checked before the cancel button is looked up.
void runScript(void* user, PlatformWindow* dialog) {
    auto* driver = static_cast<Driver*>(user);
    driver->script(dialog);
    // Whatever the script left open is cancelled, so that no test waits on a person.
    if (windowIsValid(dialog)) controlClick(dialogGetItem(dialog, buttonIdCancel));
}

// Stands in for a person at the message box: it records the text and caption, with null kept as an
// empty string, and answers OK at once.
int answerBox(void* user, const PlatformMessageBoxRequest* request) {
    auto* driver = static_cast<Driver*>(user);
    driver->messages.push_back(request->text != nullptr ? request->text : u"");
    driver->captions.push_back(request->caption != nullptr ? request->caption : u"");
    return buttonIdOk;
}

// The buffer starts zeroed, so a control that yields nothing reads as an empty string.
std::u16string text(PlatformWindow* dialog, int id) {
    char16_t buffer[64] = {};
    dialogGetItemText(dialog, id, buffer, 64);
    return buffer;
}

void click(PlatformWindow* dialog, int id) { controlClick(dialogGetItem(dialog, id)); }

class MapViewDialog : public ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        // The size fixes the numbers used below: the samples start with X 0 in the first and pixel
        // (63, 31), the last column and row of 64 x 32, in the second.
        ASSERT_EQ(loadPicture(writeSolidBmp("calibrate.bmp", 64, 32, Rgb{40, 160, 40})), 0);
        ASSERT_TRUE(settle());
        ASSERT_EQ(maps().size(), 1u);
        map = maps()[0];
        send(eventJumpToMap, map->item);
    }
    // Opens the dialog at the view's centre and runs the script in it.
    Driver open(Script script) {
        // The hooks and the event all receive addresses of locals in this function. That works
        // only because send returns after the dialog has ended; the driver is then complete and
        // can be read by the test.
        Driver driver{std::move(script), {}, {}};
        hookDialog(&runScript, &driver);
        hookMessageBox(&answerBox, &driver);
        orvik::ItemCommandRecord record{};
        record.item = map->item;
        record.command = 2213;
        geometryInitObject(&record.point, geometryKindPoint, geometryTypeScreen);
        record.x = viewWidth / 2;
        record.y = viewHeight / 2;
        send(eventOpenCalibration, reinterpret_cast<KalmoWord>(&record));
        // Both hooks still point at the local driver, so they must be removed before it goes out
        // of scope.
        hookDialog(nullptr, nullptr);
        hookMessageBox(nullptr, nullptr);
        return driver;
    }
    // Takes a zero-based index while list positions start at 1, so sample(1) is the second sample.
    // The index must lie within the list. The result is a copy, which lets a test keep the state
    // from before the dialog and compare it afterwards.
    CalibrationSample sample(int index) {
        ListIndex at = listCreateIndex(map->samples, 1);
        for (int i = 0; i < index; ++i) listIndexInc(&at);
        return *reinterpret_cast<CalibrationSample*>(listAt(map->samples, at));
    }
    tavlo::MapEntry* map = nullptr;
};

// The two refusals the dialog shows.
constexpr const char16_t* notValid = u"At least one value is not valid";
constexpr const char16_t* samplesEqual =
    u"The X and/or Y values of the calibration samples are equal";

struct OkCase {
    const char* name;
    // Pairs of control id and new text, applied in order. Controls not named keep what the dialog
    // shows on opening, which is the first sample.
    std::vector<std::pair<int, const char16_t*>> edits;
    const char16_t* message; // null: the dialog ends and the samples change
};

class MapViewDialogOk : public MapViewDialog, public ::testing::WithParamInterface<OkCase> {};

TEST_P(MapViewDialogOk, validatesBeforeWritingTheSamples) {
    const OkCase& c = GetParam();
    const CalibrationSample before = sample(0);
    // The beep counter keeps running across dialogs, so only its growth from here on says anything
    // about this one.
    const int beeps = beepCount(nullptr);
    const Driver driver = open([&](PlatformWindow* dialog) {
        for (const auto& edit : c.edits) dialogSetItemText(dialog, edit.first, edit.second);
        click(dialog, buttonIdOk);
    });
    // A refusal shows exactly one box, beeps once and leaves the sample untouched, even though
    // runScript cancels afterwards. The size is asserted first because the next lines index the
    // lists. Element wide[0] holds the picture X and the longitude respectively.
    if (c.message != nullptr) {
        ASSERT_EQ(driver.messages.size(), 1u) << c.name;
        EXPECT_EQ(driver.messages[0], c.message) << c.name;
        EXPECT_EQ(driver.captions[0], u"Error") << c.name;
        EXPECT_EQ(beepCount(nullptr), beeps + 1) << c.name;
        EXPECT_EQ(sample(0).mapPoint.scalars.wide[0], before.mapPoint.scalars.wide[0]) << c.name;
        EXPECT_EQ(sample(0).worldPoint.scalars.wide[0], before.worldPoint.scalars.wide[0])
            << c.name;
    } else {
        EXPECT_TRUE(driver.messages.empty()) << c.name;
    }
}

// The edits go to the first sample. An X of 63 or a Y of 31 is valid by itself but equals the
// second sample's, which gives the other message. E is no latitude letter, and 181 lies past the
// limit, while W180 is exactly on it and passes.
INSTANTIATE_TEST_SUITE_P(
    Table, MapViewDialogOk,
    ::testing::Values(OkCase{"X of -1", {{tavlo::calibrationMapX, u"-1"}}, notValid},
                      OkCase{"empty longitude", {{tavlo::calibrationLongitude, u""}}, notValid},
                      OkCase{"latitude with E", {{tavlo::calibrationLatitude, u"E10"}}, notValid},
                      OkCase{"longitude of 181", {{tavlo::calibrationLongitude, u"181"}}, notValid},
                      OkCase{"equal X", {{tavlo::calibrationMapX, u"63"}}, samplesEqual},
                      OkCase{"equal Y", {{tavlo::calibrationMapY, u"31"}}, samplesEqual},
                      OkCase{"W180 and N47.5",
                             {{tavlo::calibrationLongitude, u"W180"},
                              {tavlo::calibrationLatitude, u"N47.5"}},
                             nullptr}));

TEST_F(MapViewDialog, confirmedValuesReachTheSamples) {
    open([&](PlatformWindow* dialog) {
        dialogSetItemText(dialog, tavlo::calibrationMapX, u"5");
        dialogSetItemText(dialog, tavlo::calibrationLongitude, u"E8\u00B030'");
        click(dialog, buttonIdOk);
    });
    EXPECT_EQ(sample(0).mapPoint.scalars.wide[0], 5);
    std::int64_t expected = 0;
    // The expected longitude comes from the same parser on the same text, so this checks that the
    // dialog stores the parsed value, not how angles are parsed.
    ASSERT_TRUE(tavlo::parseAngle(u"E8\u00B030'", -1, tavlo::AngleAxis::longitude, &expected));
    EXPECT_EQ(sample(0).worldPoint.scalars.wide[0], expected);
}

TEST_F(MapViewDialog, opensOnSampleOneWithZeroShownAsZeroDegrees) {
    std::u16string longitude, x;
    int checked = 0;
    // The controls are read inside the script, because the dialog is cancelled as soon as the
    // script returns.
    open([&](PlatformWindow* dialog) {
        longitude = text(dialog, tavlo::calibrationLongitude);
        x = text(dialog, tavlo::calibrationMapX);
        checked = dialogIsChecked(dialog, tavlo::calibrationSample1);
    });
    EXPECT_EQ(longitude, u"0\u00B00'0.0\"");
    EXPECT_EQ(x, u"0");
    EXPECT_EQ(checked, 1);
}

TEST_F(MapViewDialog, invalidSampleTwoStaysShownWhenSwitching) {
    std::u16string xBefore, xAfter;
    int checkedTwo = 0;
    const CalibrationSample second = sample(1);
    const Driver driver = open([&](PlatformWindow* dialog) {
        // Sample two shows X 63. With its longitude made invalid, the click on sample one is
        // refused: the second button stays checked and X remains 63 instead of becoming 0. The
        // single message also shows that the closing cancel does not validate again.
        click(dialog, tavlo::calibrationSample2);
        xBefore = text(dialog, tavlo::calibrationMapX);
        dialogSetItemText(dialog, tavlo::calibrationLongitude, u"181");
        click(dialog, tavlo::calibrationSample1);
        checkedTwo = dialogIsChecked(dialog, tavlo::calibrationSample2);
        xAfter = text(dialog, tavlo::calibrationMapX);
    });
    EXPECT_EQ(xBefore, u"63");
    EXPECT_EQ(xAfter, u"63");
    EXPECT_EQ(checkedTwo, 1);
    ASSERT_EQ(driver.messages.size(), 1u);
    EXPECT_EQ(driver.messages[0], notValid);
    EXPECT_EQ(sample(1).worldPoint.scalars.wide[0], second.worldPoint.scalars.wide[0])
        << "cancel changes nothing";
}

TEST_F(MapViewDialog, gpsPositionFillsTheWorldFields) {
    std::int64_t lon = 0, lat = 0;
    ASSERT_TRUE(tavlo::parseAngle(u"E8\u00B030'15.25\"", -1, tavlo::AngleAxis::longitude, &lon));
    ASSERT_TRUE(tavlo::parseAngle(u"N47.5", -1, tavlo::AngleAxis::latitude, &lat));
    // The position has to be delivered and processed before the dialog opens, since the button
    // reads the last one the view received.
    ASSERT_EQ(pushPosition(lon, lat), 0);
    ASSERT_TRUE(settle());
    std::u16string longitude, latitude;
    // The dialog's trace of its commands is debug output, shown only when asked for.
    setenv("ORVIK_DEBUG", "1", 1);
    // Capturing starts before the dialog opens so that the whole command trace is caught.
    testing::internal::CaptureStderr();
    open([&](PlatformWindow* dialog) {
        click(dialog, tavlo::calibrationWorldByDevice);
        longitude = text(dialog, tavlo::calibrationLongitude);
        latitude = text(dialog, tavlo::calibrationLatitude);
    });
    const std::string debug = testing::internal::GetCapturedStderr();
    // The environment belongs to the whole process, so the variable is removed again to keep later
    // tests without the trace.
    unsetenv("ORVIK_DEBUG");
    EXPECT_EQ(longitude, u"E8\u00B030'15.25\"");
    // N47.5 is a hair short of 47.5 degrees in world units; every part is truncated.
    EXPECT_EQ(latitude, u"N47\u00B029'59.99\"");
    EXPECT_NE(debug.find("TAVLO_ID_WORLDBYPOSDEV\nTAVLO_ID_WORLDBYPOSDEV 2\n"), std::string::npos)
        << debug;
    // The script never closes the dialog; this line of the trace comes from the cancel in
    // runScript.
    EXPECT_NE(debug.find("IDCANCEL\n"), std::string::npos);
}

TEST_F(MapViewDialog, selectedPositionIsThePixelUnderTheTap) {
    tavlo::WorldRect rect;
    std::int64_t fx = 0, fy = 0, wx = 0, wy = 0;
    // The expected pixel is worked out independently: the world position under the view's centre,
    // less the map's corner, divided by the world units one picture pixel covers. An offset of 250
    // with 100 units per pixel gives pixel 2.
    mapPlacement(map, &rect, &fx, &fy);
    {
        // The frame is shared state and is read under the lock; the block releases it before open
        // sends its event.
        tavlo::ViewLock lock(*state());
        tavlo::worldOfDisplay(state()->frame, viewWidth / 2, viewHeight / 2, &wx, &wy);
    }
    std::u16string x, y;
    open([&](PlatformWindow* dialog) {
        click(dialog, tavlo::calibrationMapByPlace);
        x = text(dialog, tavlo::calibrationMapX);
        y = text(dialog, tavlo::calibrationMapY);
    });
    EXPECT_EQ(x, orvik::text::toUtf16(std::to_string((wx - rect.x0) / fx)));
    EXPECT_EQ(y, orvik::text::toUtf16(std::to_string((wy - rect.y0) / fy)));
    // X is 0 when the dialog opens, so any other value proves that the click filled the field.
    EXPECT_NE(x, u"0");
}

TEST_F(MapViewDialog, unknownItemShowsNothing) {
    bool shown = false;
    // A hook without captures is a plain function, so the flag travels through the user pointer.
    // If a dialog did appear, it would be cancelled at once instead of blocking the run.
    hookDialog(
        [](void* user, PlatformWindow* dialog) {
            *static_cast<bool*>(user) = true;
            controlClick(dialogGetItem(dialog, buttonIdCancel));
        },
        &shown);
    orvik::ItemCommandRecord record{};
    // Only one map is loaded, so this number matches no item. The record is built here because
    // open always uses the loaded map's own item.
    record.item = map->item + 1000;
    geometryInitObject(&record.point, geometryKindPoint, geometryTypeScreen);
    record.x = viewWidth / 2;
    record.y = viewHeight / 2;
    send(eventOpenCalibration, reinterpret_cast<KalmoWord>(&record));
    hookDialog(nullptr, nullptr);
    EXPECT_FALSE(shown);
}

TEST(MapViewDialogTemplate, carriesTheListedControls) {
    const PlatformDialogTemplate* t = tavlo::calibrationDialogTemplate();
    EXPECT_EQ(std::u16string(t->title), u"Change Calibration Sample");
    EXPECT_EQ(t->width, 134);
    EXPECT_EQ(t->height, 137);
    EXPECT_EQ(std::u16string(t->fontFace), u"System");
    EXPECT_EQ(t->fontPoints, 8);
    std::vector<std::pair<int, std::u16string>> expected = {{215, u"1"},
                                                            {216, u"2"},
                                                            {203, u""},
                                                            {207, u""},
                                                            {201, u"Set to Selected Position"},
                                                            {204, u""},
                                                            {211, u""},
                                                            {202, u"Set to GPS Position"},
                                                            {1, u"OK"},
                                                            {2, u"Cancel"}};
    // Each pair needs an item with both that id and that exact text. Order does not matter and
    // extra items are tolerated.
    for (const auto& e : expected) {
        bool found = false;
        for (int i = 0; i < t->itemCount; ++i)
            if (t->items[i].id == e.first && std::u16string(t->items[i].text) == e.second)
                found = true;
        EXPECT_TRUE(found) << e.first;
    }
    // Labels are compared as one list, so a missing, added or reordered one fails.
    std::vector<std::u16string> labels;
    for (int i = 0; i < t->itemCount; ++i)
        if (t->items[i].kind == dialogItemStatic) labels.push_back(t->items[i].text);
    EXPECT_EQ(labels, (std::vector<std::u16string>{u"No.", u"Map", u"X:", u"Y:", u"World",
                                                   u"Longitude:", u"Latitude:"}));
}

} // namespace
} // namespace tavlo_test
