// A component's side in "drawing": a drawer that draws nothing yet.
#include "kalmo/drawing.h"
#include "side_list.h"
#include "side_tables.h"

namespace kalmo_components {

namespace {

const int offered[] = {1};

int drawNothing(Performer*, const GeometryObject*) { return 0; }

Performer* make(InteractionInstance* instance, const char* name) {
    OwnedTables<DrawingDrawerTable> tables;
    if (!tables.allMade()) return nullptr;
    auto* drawer = tables.get<DrawingDrawerTable>();
    drawer->drawHandler = drawNothing;
    return tables.keptBy(generateDrawingPerformer(instance, name, 0, nullptr, drawer));
}

int release(InteractionInstance* instance, Performer* performer) {
    return releaseWithTables<&DrawingPerformerData::drawer>(instance, performer,
                                                            deleteDrawingPerformer);
}

} // namespace

const ComponentSide drawingSide = {
    "drawing", "ComponentDrawingPerformer", offered, 1, &ComponentRecord::drawingPerformer, make,
    release,
};

} // namespace kalmo_components
