// The drawing operations of the component API.
#include "../../core/components/component_entry.h"
#include "drawing_internal.h"
#include "kalmo/component.h"

using kalmo_components::callComponentEntry;

namespace {

using DrawerTable = DrawingDrawerTable;
// Each call below follows these two member pointers, from the component record to its drawing
// performer and on to the drawer table in that performer's data. The call itself adds the table
// entry to run and the answer to give when there is no performer.
constexpr auto drawing = &ComponentRecord::drawingPerformer;
constexpr auto drawerField = &DrawingPerformerData::drawer;

} // namespace

KALMO_API int componentSetDrawingArea(Performer* component, const GeometryObject* area) {
    return callComponentEntry<drawing, drawerField>(component, &DrawerTable::setArea, kalmoFailed,
                                                    area);
}

KALMO_API int componentSetDrawingLevel(Performer* component, int level) {
    return callComponentEntry<drawing, drawerField>(component, &DrawerTable::setLevel, kalmoFailed,
                                                    level);
}

// Falls back to 0 instead of kalmoFailed because requestRedraw also gives 0 when no host handler
// is there to answer.
KALMO_API int componentRedrawRequest(Performer* component, const GeometryObject* area) {
    return callComponentEntry<drawing, drawerField>(component, &DrawerTable::redrawRequest, 0,
                                                    area);
}
