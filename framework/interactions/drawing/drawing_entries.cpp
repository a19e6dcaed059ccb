// The framework's entries of the drawing interaction: areas and levels, the draw walk and
// redraw requests.
#include <new>
#include <vector>

#include "drawing_internal.h"

namespace kalmo_drawing {

namespace {

void tellHost(InteractionInstance* instance, Performer* drawer, bool areaRefused) {
    Performer* host = getSomePerformer(instance, 0);
    DrawingPerformerData* data = dataOf(host);
    if (!data || !data->host) return;
    auto handler = areaRefused ? data->host->areaRefusalHandler : data->host->levelRefusalHandler;
    if (handler) handler(host, drawer);
}

} // namespace

int setDrawerArea(Performer* drawer, const GeometryObject* area) {
    if (!drawer || !drawer->instance || !areasOf(drawer->instance)) return kalmoInvalid;
    InteractionInstance* instance = drawer->instance;
    InstanceLock lock(instance);
    int result = geometryListSetArea(areasOf(instance), nameOf(drawer), area);
    if (result != kalmoOk) tellHost(instance, drawer, true);
    return result;
}

int setDrawerLevel(Performer* drawer, int level) {
    if (!drawer || !drawer->instance || !areasOf(drawer->instance)) return kalmoInvalid;
    InteractionInstance* instance = drawer->instance;
    InstanceLock lock(instance);
    int result = geometryListSetLevel(areasOf(instance), nameOf(drawer), level, 0);
    if (result != kalmoOk) tellHost(instance, drawer, false);
    return result;
}

int drawArea(Performer* host, const GeometryObject* area) {
    if (!host || !host->instance || !areasOf(host->instance)) return kalmoInvalid;
    InteractionInstance* instance = host->instance;
    InstanceLock lock(instance);
    // The drawers are collected before any draws: a draw handler may set an area or a level
    // in this instance (the lock lets it), which would pull the list from under a live walk.
    std::vector<Performer*> drawers;
    GeometryListIterator* iterator = geometryListCreateIterator(areasOf(instance), area, 1);
    if (!iterator) return kalmoFailed;
    try {
        while (geometryListNextItem(iterator) && !geometryListIsEmptyIterator(iterator))
            drawers.push_back(reinterpret_cast<Performer*>(geometryListGetName(iterator)));
    } catch (const std::bad_alloc&) {
        geometryListDeleteIterator(iterator);
        return kalmoFailed;
    }
    geometryListDeleteIterator(iterator);
    for (Performer* drawer : drawers) {
        DrawingPerformerData* data = dataOf(drawer);
        if (data && data->drawer && data->drawer->drawHandler)
            data->drawer->drawHandler(drawer, area);
    }
    return kalmoOk;
}

int requestRedraw(Performer* drawer, const GeometryObject* area) {
    if (!drawer || !drawer->instance) return 0;
    Performer* host = nullptr;
    int (*handler)(Performer*, const GeometryObject*) = nullptr;
    {
        InstanceLock lock(drawer->instance);
        host = getSomePerformer(drawer->instance, 0);
        DrawingPerformerData* data = dataOf(host);
        if (data && data->host) handler = data->host->redrawRequestHandler;
    }
    // Outside the lock: the host may draw on its own thread in answer.
    return host && handler ? handler(host, area) : 0;
}

} // namespace kalmo_drawing
