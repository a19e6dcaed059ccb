// A component's side in "drawing": a drawer that draws nothing yet.
#include "kalmo/drawing.h"
#include "side_list.h"
#include "side_tables.h"

namespace kalmo_components {

namespace {

const int offered[] = {1};

Performer* make(InteractionInstance* instance, const char* name) {
    return generateWithTables<DrawingDrawerTable>([&](DrawingDrawerTable& drawer) {
        drawer.drawHandler = answerNothing;
        return generateDrawingPerformer(instance, name, 0, nullptr, &drawer);
    });
}

} // namespace

const ComponentSide drawingSide = {
    "drawing",
    "ComponentDrawingPerformer",
    offered,
    1,
    &ComponentRecord::drawingPerformer,
    make,
    releaseWithTables<deleteDrawingPerformer, &DrawingPerformerData::drawer>,
};

} // namespace kalmo_components
