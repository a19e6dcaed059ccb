// Dovra.so loaded, configured, joined and started by the stand-in application as the shell does,
// on a main window of the platform.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kalmo.h"
#include "orvik/records.h"
#include "platform/platform.h"
#include "standin.h"
#include "test_main_window.h"

namespace {

using bars_test::answerMenu;
using bars_test::MenuSeen;
using bars_test::rectInParent;
using bars_test::textOf;
using orvik_standin::Kind;

using Menu = orvik::MenuDescription;

const char* const modeLabels[] = {"Get Map", "Introduction", "Help", "Exit"};
const int modeCommands[] = {2000, 2003, 2004, 2002};
// The count covers both arrays and equal positions belong together: "Introduction" at index 1 is
// answered with command 2003.
const Menu modeMenu{"Mode", modeLabels, modeCommands, 4};
// Null arrays with a count of 0 describe a title that has nothing to open.
const Menu calibrationMenu{"Calibrate", nullptr, nullptr, 0};

class DovraTest : public bars_test::BarTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(startBar("Dovra",
                             {{"dovraMenu", 0},
                              {"dovraStatus", 0},
                              {"dovraScale", reinterpret_cast<KalmoWord>(&scale)}},
                             &dovra));
        // The strip is looked up on the main window, so this has to follow the start.
        bar = toolStripGet(window->handle());
        ASSERT_NE(bar, nullptr);
    }

    // The hook goes first: its user pointer names a MenuSeen local to the test body, which has
    // already ended here.
    void TearDown() override {
        hookMenu(nullptr, nullptr);
        BarTest::TearDown();
    }

    // What the shell puts on entering the map mode.
    void enterMapMode() {
        // The bar was loaded with viewerHide 1, so this is what makes it visible. The scale record
        // from SetUp stays in force.
        put("viewerHide", 0);
        put("dovraMenu", reinterpret_cast<KalmoWord>(&modeMenu));
        put("dovraStatus", 0);
        put("dovraEnableInput", 0);
    }

    // Pointers travel as plain words, so the caller keeps the pointed-to records and texts alive;
    // 0 takes a value away.
    void put(const char* key, KalmoWord value) { standIn->putConfig(dovra, key, value); }
    PlatformWindow* child(int id) const { return windowGetChild(bar, id); }
    std::vector<KalmoWord> codesFromDovra() const {
        std::vector<KalmoWord> codes;
        for (const auto& e : standIn->events())
            if (e.sender == reinterpret_cast<KalmoWord>(dovra)) codes.push_back(e.code);
        return codes;
    }
    // Measures with the bar's own device context, so the expected positions follow the font in use
    // instead of a fixed width.
    int titleWidth(const char16_t* title) const {
        PlatformDc* dc = windowGetDc(bar);
        PlatformSize size{};
        dcMeasureText(dc, title, -1, &size);
        windowReleaseDc(bar, dc);
        return size.width;
    }

    // Element 1 is the denominator on show: 200000 gives "1:200000", and an accepted event 9
    // overwrites it.
    int scale[4] = {1, 200000, 800000000, 1000};
    Performer* dovra = nullptr;
    PlatformWindow* bar = nullptr;
};

// Hidden does not mean empty: the scale controls already exist before the bar is first shown.
TEST_F(DovraTest, StartsHiddenWithTheScaleGroupOnly) {
    EXPECT_FALSE(windowIsVisible(bar));
    EXPECT_EQ(child(3001), nullptr);
    ASSERT_NE(child(3005), nullptr);
    EXPECT_EQ(textOf(child(0)), "1:200000");
}

TEST_F(DovraTest, LaysTheControlsOutInTheStrip) {
    enterMapMode();
    EXPECT_TRUE(windowIsVisible(bar));
    PlatformRect client{};
    ASSERT_TRUE(windowGetClientRect(bar, &client));
    ASSERT_EQ(client.bottom - client.top, toolStripHeight);
    const int w = titleWidth(u"Mode");
    ASSERT_GT(w, 0);

    struct Expected {
        int id;
        const char* caption;
        PlatformRect rect;
    };
    // Everything is offset by the title width w plus 10. The coarse buttons are 24 wide and the
    // fine ones 18, with gaps of 2; the scale text takes w + 56 to w + 112, which puts "-" at w +
    // 114.
    const Expected expected[] = {
        {3001, "Mode", {0, 3, w + 10, 16}},      {3005, "++", {w + 10, 4, w + 34, 22}},
        {3002, "+", {w + 36, 4, w + 54, 22}},    {3004, "-", {w + 114, 4, w + 132, 22}},
        {3006, "--", {w + 134, 4, w + 158, 22}},
    };
    for (const Expected& e : expected) {
        PlatformWindow* control = child(e.id);
        ASSERT_NE(control, nullptr) << e.id;
        EXPECT_EQ(textOf(control), e.caption);
        const PlatformRect r = rectInParent(control);
        EXPECT_EQ(r.left, e.rect.left) << e.id;
        EXPECT_EQ(r.top, e.rect.top) << e.id;
        EXPECT_EQ(r.right, e.rect.right) << e.id;
        EXPECT_EQ(r.bottom, e.rect.bottom) << e.id;
    }
    // No status is set in map mode, so the only control with identifier 0 is the scale text.
    PlatformWindow* scaleText = child(0);
    ASSERT_NE(scaleText, nullptr);
    EXPECT_EQ(textOf(scaleText), "1:200000");
    const PlatformRect r = rectInParent(scaleText);
    EXPECT_EQ(r.left, w + 56);
    EXPECT_EQ(r.right - r.left, 56);
}

TEST_F(DovraTest, StepButtonsSendTheirEvents) {
    enterMapMode();
    standIn->clearRecords();
    // Clicked from left to right, so "++", "+", "-" and "--" must give 6, 25, 26 and 7 in that
    // order.
    for (int id : {3005, 3002, 3004, 3006}) ASSERT_TRUE(controlClick(child(id))) << id;
    EXPECT_EQ(codesFromDovra(), (std::vector<KalmoWord>{6, 25, 26, 7}));
    for (const auto& e : standIn->events()) {
        EXPECT_EQ(e.eventClass, 4);
        EXPECT_EQ(e.payload, 0);
    }
}

TEST_F(DovraTest, AMenuChoiceIsSentAsEvent13) {
    enterMapMode();
    MenuSeen seen;
    seen.answer = 2003;
    hookMenu(&answerMenu, &seen);
    standIn->clearRecords();
    ASSERT_TRUE(controlClick(child(3001)));
    ASSERT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.labels, (std::vector<std::string>{"Get Map", "Introduction", "Help", "Exit"}));
    EXPECT_EQ(seen.commands, (std::vector<int>{2000, 2003, 2004, 2002}));
    EXPECT_EQ(seen.flags, static_cast<unsigned>(trackLeftAlign | trackBottomAlign));
    // The menu position is in screen coordinates, hence the comparison with the bar's window
    // rectangle and not its client one.
    PlatformRect barRect{};
    windowGetRect(bar, &barRect);
    EXPECT_EQ(seen.x, barRect.left);
    EXPECT_EQ(seen.y, barRect.top);
    const auto sent = standIn->eventsWithCode(13);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].sender, reinterpret_cast<KalmoWord>(dovra));
    EXPECT_EQ(sent[0].payload, 2003);

    seen.answer = 0; // nothing chosen
    standIn->clearRecords();
    ASSERT_TRUE(controlClick(child(3001)));
    EXPECT_EQ(seen.calls, 2);
    EXPECT_TRUE(standIn->eventsWithCode(13).empty());
}

TEST_F(DovraTest, ATitleWithoutItemsSendsNothing) {
    put("viewerHide", 0);
    // With the scale text gone, child(0) can only find the title, which has identifier 0 when it
    // has no items.
    put("dovraScale", 0);
    put("dovraMenu", reinterpret_cast<KalmoWord>(&calibrationMenu));
    MenuSeen seen;
    hookMenu(&answerMenu, &seen);
    EXPECT_EQ(child(3001), nullptr);
    PlatformWindow* title = child(0);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(textOf(title), "Calibrate");
    standIn->clearRecords();
    // The click's result is left unchecked; what counts is that no menu opens and no event is
    // sent.
    controlClick(title);
    EXPECT_EQ(seen.calls, 0);
    EXPECT_TRUE(codesFromDovra().empty());
}

TEST_F(DovraTest, TheScaleGroupGoesAndComesBackInItsPlace) {
    enterMapMode();
    // The rectangle is copied now because the control itself disappears when the scale is taken
    // away.
    const PlatformRect before = rectInParent(child(3005));
    put("dovraScale", 0);
    EXPECT_EQ(child(3005), nullptr);
    EXPECT_EQ(child(3006), nullptr);
    EXPECT_NE(child(3001), nullptr);
    put("dovraScale", reinterpret_cast<KalmoWord>(&scale));
    ASSERT_NE(child(3005), nullptr);
    const PlatformRect after = rectInParent(child(3005));
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(textOf(child(0)), "1:200000");
}

TEST_F(DovraTest, ANewStatusTextChangesOnlyTheStatusField) {
    put("dovraScale", 0);
    put("dovraMenu", reinterpret_cast<KalmoWord>(&modeMenu));
    put("dovraStatus", reinterpret_cast<KalmoWord>("Searching"));
    PlatformWindow* status = child(0);
    PlatformWindow* title = child(3001);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(textOf(status), "Searching");
    const PlatformRect r = rectInParent(status);
    // Without the scale group the status starts right at the title's end, 10 past the measured
    // text.
    EXPECT_EQ(r.left, titleWidth(u"Mode") + 10);

    put("dovraStatus", reinterpret_cast<KalmoWord>("Fix"));
    // The same window pointers prove that the text was replaced in place and the controls were not
    // rebuilt.
    EXPECT_EQ(child(0), status);
    EXPECT_EQ(child(3001), title);
    EXPECT_EQ(textOf(status), "Fix");

    put("dovraStatus", 0);
    EXPECT_EQ(child(0), nullptr);
    EXPECT_NE(child(3001), nullptr);
}

// The receiver's status line takes the status field where the shell puts no text of its own,
// gives way to one while it is set, and comes back after.
TEST_F(DovraTest, TheReceiverLineShowsWhereNoStatusTextIs) {
    put("dovraScale", 0);
    put("dovraMenu", reinterpret_cast<KalmoWord>(&modeMenu));
    put("dovraStatus", 0);
    EXPECT_EQ(child(0), nullptr);
    std::string line = "No receiver";
    put("dovraReceiverText", reinterpret_cast<KalmoWord>(line.c_str()));
    PlatformWindow* status = child(0);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(textOf(status), "No receiver");
    // Assigning a longer text may move the string's storage, so the pointer is put again straight
    // after.
    line = "3D fix, 52 31.234'N 13 24.567'E";
    put("dovraReceiverText", reinterpret_cast<KalmoWord>(line.c_str()));
    EXPECT_EQ(child(0), status);
    EXPECT_EQ(textOf(status), line);

    put("dovraStatus", reinterpret_cast<KalmoWord>("Calibrating"));
    EXPECT_EQ(textOf(child(0)), "Calibrating");
    put("dovraStatus", 0);
    // The receiver line returns without being put again, so it has to be remembered while a status
    // text covers it.
    EXPECT_EQ(textOf(child(0)), "3D fix, 52 31.234'N 13 24.567'E");
    put("dovraReceiverText", 0);
    EXPECT_EQ(child(0), nullptr);
}

TEST_F(DovraTest, Event9FromAnotherSenderUpdatesTheRecordAndFromDovraIsIgnored) {
    enterMapMode();
    standIn->distribute(9, 25000);
    // The new value is visible in the fixture's array, so the component writes through the pointer
    // it was given.
    EXPECT_EQ(scale[1], 25000);
    EXPECT_EQ(textOf(child(0)), "1:25000");

    // Class and code are those of an accepted event; only the sender differs, so this checks the
    // sender rule alone.
    const Event own{reinterpret_cast<KalmoWord>(dovra), 4, 9, 3000000};
    componentDistribute(dovra, &own);
    EXPECT_EQ(scale[1], 25000);
    EXPECT_EQ(textOf(child(0)), "1:25000");

    // Here the sender is not Dovra but the class is 3, which must be enough to have the event
    // ignored.
    const Event otherClass{0, 3, 9, 4000000};
    componentDistribute(dovra, &otherClass);
    EXPECT_EQ(scale[1], 25000);

    standIn->distribute(9, 2500000);
    EXPECT_EQ(textOf(child(0)), "1:2500k");
}

TEST_F(DovraTest, ViewerHideHidesAndShowsTheBar) {
    enterMapMode();
    EXPECT_TRUE(windowIsVisible(bar));
    put("viewerHide", 1);
    EXPECT_FALSE(windowIsVisible(bar));
    // Changing the input setting while hidden must not keep the bar from being shown again.
    put("dovraEnableInput", 1);
    put("viewerHide", 0);
    EXPECT_TRUE(windowIsVisible(bar));
    EXPECT_EQ(standIn->getConfig(dovra, "viewerHide"), 0);
}

TEST_F(DovraTest, EmptyAndVeryLongTextsStayInsideTheStrip) {
    const std::string longTitle(3000, 'W');
    const std::string longStatus(5000, 's');
    // 500 items, nearly all empty, with one null label and one of 5000 characters; every command
    // is 9.
    std::vector<const char*> labels(500, "");
    labels[7] = nullptr;
    labels[8] = longStatus.c_str();
    std::vector<int> commands(500, 9);
    const Menu huge{longTitle.c_str(), labels.data(), commands.data(), 500};
    const Menu broken{"", nullptr, commands.data(), 3};
    put("viewerHide", 0);
    put("dovraMenu", reinterpret_cast<KalmoWord>(&huge));
    put("dovraStatus", reinterpret_cast<KalmoWord>(longStatus.c_str()));
    ASSERT_NE(child(3001), nullptr);
    // The record is changed behind the component's back, and putting the same pointer again
    // refreshes the text: 2147483647 / 1000000 gives 2147 and "m".
    scale[1] = 2147483647;
    put("dovraScale", reinterpret_cast<KalmoWord>(&scale));
    // The scale text and the status are the controls without identifier, in that order.
    PlatformWindow* scaleText = child(0);
    ASSERT_NE(scaleText, nullptr);
    EXPECT_EQ(textOf(scaleText), "1:2147m");

    MenuSeen seen;
    seen.answer = 9;
    hookMenu(&answerMenu, &seen);
    standIn->clearRecords();
    controlClick(child(3001));
    ASSERT_EQ(seen.labels.size(), 500u);
    EXPECT_EQ(seen.labels[7], "");
    // Although 500 items share command 9, one choice sends one event.
    EXPECT_EQ(standIn->eventsWithCode(13).size(), 1u);

    put("dovraMenu", reinterpret_cast<KalmoWord>(&broken));
    EXPECT_EQ(child(3001), nullptr); // no usable items: the title reports nothing
    put("dovraScale", 0);
    // The long status is still set and also has identifier 0, so this lookup relies on the title
    // coming before it.
    PlatformWindow* emptyTitle = child(0);
    ASSERT_NE(emptyTitle, nullptr);
    EXPECT_EQ(textOf(emptyTitle), "");
}

TEST_F(DovraTest, AfterStopTheBarIsTheStripsOwnAgain) {
    enterMapMode();
    PlatformWindow* stepUp = child(3005);
    ASSERT_EQ(standIn->unload(dovra), 0);
    // Cleared after the unload, so that anything recorded below could only come from the click.
    standIn->clearRecords();
    controlClick(stepUp);
    EXPECT_TRUE(codesFromDovra().empty());
}

} // namespace
