// The drawing operations of the component API.
#include "drawing_internal.h"
#include "kalmo/component.h"

namespace {

DrawingDrawerTable* drawerTableOf(Performer* performer) {
    DrawingPerformerData* data = kalmo_drawing::dataOf(performer);
    return data ? data->drawer : nullptr;
}

Performer* drawingPerformerOf(Performer* component) {
    ComponentRecord* record = componentRecordOf(component);
    return record ? record->drawingPerformer : nullptr;
}

} // namespace

KALMO_API int componentSetDrawingArea(Performer* component, const GeometryObject* area) {
    Performer* performer = drawingPerformerOf(component);
    DrawingDrawerTable* table = drawerTableOf(performer);
    return table && table->setArea ? table->setArea(performer, area) : kalmoFailed;
}

KALMO_API int componentSetDrawingLevel(Performer* component, int level) {
    Performer* performer = drawingPerformerOf(component);
    DrawingDrawerTable* table = drawerTableOf(performer);
    return table && table->setLevel ? table->setLevel(performer, level) : kalmoFailed;
}

KALMO_API int componentRedrawRequest(Performer* component, const GeometryObject* area) {
    Performer* performer = drawingPerformerOf(component);
    DrawingDrawerTable* table = drawerTableOf(performer);
    return table && table->redrawRequest ? table->redrawRequest(performer, area) : 0;
}
