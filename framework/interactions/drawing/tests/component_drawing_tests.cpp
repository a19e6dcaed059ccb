// The component API's drawing calls, on a component record built here by hand so that
// only the drawing interaction is under test.
#include "drawing_fixture.h"
#include "instance_probe.h"
#include "kalmo/component.h"

namespace drawing_test {
namespace {

using DrawingComponentTest = interaction_tests::WithFakeComponent<DrawingTest>;

// The fake component starts without a drawing performer, so each call must give its fallback: -1
// for area and level, 0 for redraw. A null component is treated the same.
TEST_F(DrawingComponentTest, WithoutADrawingPerformerNothingHappens) {
    GeometryRecord area = screenRectangle(0, 0, 1, 1);
    EXPECT_EQ(componentSetDrawingArea(component, &area.header), -1);
    EXPECT_EQ(componentSetDrawingLevel(component, 0), -1);
    // A value other than the fallback, so that the 0 below shows the host's handler was not asked.
    journal.redrawAnswer = 42;
    EXPECT_EQ(componentRedrawRequest(component, &area.header), 0);
    EXPECT_EQ(componentSetDrawingArea(nullptr, &area.header), -1);
    EXPECT_EQ(componentRedrawRequest(nullptr, nullptr), 0);
    EXPECT_TRUE(journal.calls.empty());
}

// One refused and one accepted level, then a redraw and a draw, all checked through a single
// journal.
TEST_F(DrawingComponentTest, CallsGoThroughTheComponentsDrawingPerformer) {
    record.drawingPerformer = addDrawer("ComponentDrawingPerformer");
    GeometryRecord area = screenRectangle(0, 0, 50, 50);
    EXPECT_EQ(componentSetDrawingArea(component, &area.header), 0);
    // The refusal runs the host's handler before -5 comes back, which makes it the first journal
    // entry.
    EXPECT_EQ(componentSetDrawingLevel(component, 2), -5);
    EXPECT_EQ(componentSetDrawingLevel(component, 1), 0);
    journal.redrawAnswer = 7;
    EXPECT_EQ(componentRedrawRequest(component, &area.header), 7);
    // The point (25, 25) lies within the square from 0 to 50 set above, so the draw walk finds
    // this drawer.
    GeometryPointRecord inside = screenPoint(25, 25);
    EXPECT_EQ(draw(&inside.header), 0);
    EXPECT_EQ(journal.calls,
              (std::vector<std::string>{"level refused ComponentDrawingPerformer", "redraw",
                                        "draw ComponentDrawingPerformer"}));
}

} // namespace
} // namespace drawing_test
