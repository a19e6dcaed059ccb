// The composed view painted into a window, and the decoration its bits select.
#include <gtest/gtest.h>

#include "view_fixture.h"

namespace tavlo_test {
namespace {

constexpr PlatformColour black = 0x000000;
constexpr PlatformColour white = 0xFFFFFF;

orvik_standin::StandIn* painter = nullptr;

// The shell's paint: the drawing instance draws the client area.
PlatformWord mainWindowProcedure(PlatformWindow* window, unsigned message, PlatformWord first,
                                 PlatformWord second) {
    if (message == messagePaint && painter != nullptr) {
        GeometryRecord area{};
        geometryInitObject(&area.header, geometryKindRectangle, geometryTypeScreen);
        area.scalars.screen[2] = viewWidth - 1;
        area.scalars.screen[3] = viewHeight - 1;
        painter->draw(&area.header);
        PlatformPaint rest{};
        if (windowBeginPaint(window, &rest) != nullptr) windowEndPaint(window, &rest);
        return 0;
    }
    return windowDefaultProcedure(window, message, first, second);
}

class MapViewWindow : public ViewFixture {
protected:
    void beforeLoad() override {
        static bool registered = false;
        if (!registered) {
            const PlatformWindowClass windowClass{u"TavloTestMain", &mainWindowProcedure, 0, white,
                                                  1};
            registered = windowClassRegister(&windowClass) == 1;
        }
        window = windowCreate(u"TavloTestMain", u"Orvik BE", 0, 0, 0, viewWidth, viewHeight,
                              nullptr, 0, 0);
        ASSERT_NE(window, nullptr);
        standIn.setApplicationValue("orvikWindowHandle", reinterpret_cast<KalmoWord>(window));
        painter = &standIn;
    }
    void TearDown() override {
        ViewFixture::TearDown();
        painter = nullptr;
        if (window != nullptr) windowDestroy(window);
    }
    PlatformColour windowPixel(int x, int y) {
        PlatformDc* dc = windowGetDc(window);
        PlatformColour c = 0x123456;
        dcGetPixel(dc, x, y, &c);
        windowReleaseDc(window, dc);
        return c & 0xFFFFFF;
    }
    PlatformWindow* window = nullptr;
};

TEST_F(MapViewWindow, paintCopiesTheComposedViewToTheWindow) {
    EXPECT_EQ(windowIsVisible(window), 1) << "viewerHide 0 shows the main window";
    put("tavloDecoration", 2);
    windowInvalidate(window, nullptr, 0);
    windowUpdate(window);
    // The rulers: white and black squares of 12 pixels along the top edge.
    EXPECT_EQ(windowPixel(18, 3), black);
    EXPECT_EQ(windowPixel(30, 3), white);
    EXPECT_EQ(windowPixel(42, 3), black);
    EXPECT_EQ(windowPixel(3, 42), black);
    EXPECT_EQ(windowPixel(160, 120), white);
    put("viewerHide", 1);
    EXPECT_EQ(windowIsVisible(window), 0);
}

struct DecorationCase {
    int bits;
    int x, y;
    PlatformColour colour;
};

class MapViewDecoration : public ViewFixture,
                          public ::testing::WithParamInterface<DecorationCase> {};

TEST_P(MapViewDecoration, drawsWhatItsBitsSelect) {
    ASSERT_EQ(loadPicture(writeSolidBmp("under.bmp", 64, 32, Rgb{0, 0, 96})), 0);
    ASSERT_TRUE(settle());
    send(eventJumpToMap, maps().at(0)->item);
    // Zoom in so that the map covers the whole view.
    send(eventScaleStepDown, 0);
    send(eventScaleStepDown, 0);
    put("tavloDecoration", GetParam().bits);
    drawAll();
    EXPECT_EQ(pixel(GetParam().x, GetParam().y), GetParam().colour)
        << GetParam().bits << " at " << GetParam().x << "," << GetParam().y;
}

INSTANTIATE_TEST_SUITE_P(
    Table, MapViewDecoration,
    ::testing::Values(DecorationCase{0, 18, 3, 0x000060},  // nothing over the map
                      DecorationCase{2, 18, 3, 0x000000},  // a black ruler square
                      DecorationCase{2, 30, 3, 0xFFFFFF},  // a white one
                      DecorationCase{2, 4, 200, 0xA0A0E0}, // the lightened box continues the ruler
                      DecorationCase{4, 60, 54, 0x000000}, // the north arrow's shaft
                      DecorationCase{4, 60, 45, 0x000000}, // its head
                      DecorationCase{4, 55, 56, 0xA0A0E0}, // its lightened box
                      DecorationCase{1, 60, 100, 0x000060})); // below the label's box

} // namespace
} // namespace tavlo_test
