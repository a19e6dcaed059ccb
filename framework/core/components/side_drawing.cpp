// A component's side in drawing: a drawer whose handler draws nothing until given its own.
#include "kalmo/drawing.h"
#include "side_list.h"
#include "side_tables.h"

namespace kalmo_components {

namespace {

const int offered[] = {1};

int drawNothing(Performer*, const GeometryObject*) { return 0; }

Performer* make(InteractionInstance* instance, const char* name) {
    auto* drawer = allocateTable<DrawingDrawerTable>();
    if (!drawer) return nullptr;
    drawer->drawHandler = drawNothing;
    Performer* performer = generateDrawingPerformer(instance, name, 0, nullptr, drawer);
    if (!performer) std::free(drawer);
    return performer;
}

int release(InteractionInstance* instance, Performer* performer) {
    auto* data = static_cast<DrawingPerformerData*>(performer->data);
    DrawingDrawerTable* drawer = data ? data->drawer : nullptr;
    int result = deleteDrawingPerformer(instance, performer);
    std::free(drawer);
    return result;
}

} // namespace

const ComponentSide drawingSide = {
    "drawing", "ComponentDrawingPerformer", offered, 1, &ComponentRecord::drawingPerformer, make,
    release,
};

} // namespace kalmo_components
