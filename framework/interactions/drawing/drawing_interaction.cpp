// The drawing interaction's record, its instances and its performers.
#include <cstdint>
#include <cstdlib>

#include "../../core/model/instance_state.h"
#include "drawing_internal.h"

namespace {

using namespace kalmo_drawing;

// Both arrays are indexed by role. With at most one performer in role 0,
// getSomePerformer(instance, 0) can only find the one host.
const int maximumPerRole[] = {1, -1};
const int restrictedPerRole[] = {0, 0};

// The areas go first, since the state holds the pointer to them. The state must not be null.
void releaseState(DrawingState* state) {
    geometryListDelete(state->areas);
    std::free(state);
}

InteractionInstance* produceDrawing(Interaction* interaction, KalmoWord levels) {
    // Checked before the cast to 32 bits: 0 and negative counts are refused, and so is 2147483648,
    // which would no longer fit.
    if (levels < 1 || levels > INT32_MAX) return nullptr;
    auto* state = static_cast<DrawingState*>(std::malloc(sizeof(DrawingState)));
    if (!state) return nullptr;
    state->areas = geometryListCreate(static_cast<std::int32_t>(levels));
    if (!state->areas) {
        std::free(state);
        return nullptr;
    }
    // The state is handed over together with the function that releases it, and nothing here
    // touches it afterwards.
    return kalmo_model::generateInstanceOwning(interaction, state, releaseState);
}

int dumpDrawing(InteractionInstance* instance) {
    return kalmo_model::dumpInstanceWith(instance, [](InteractionInstance* own) {
        auto* state = reinterpret_cast<DrawingState*>(own->stateWord);
        // releaseState reads its argument at once, so an empty state word has to be caught here.
        if (state) releaseState(state);
    });
}

} // namespace

KALMO_API Interaction* drawingInteractionInit(void) {
    return createInteraction("drawing", 2, maximumPerRole, restrictedPerRole, produceDrawing,
                             dumpDrawing);
}

KALMO_API Performer* generateDrawingPerformer(InteractionInstance* instance, const char* name,
                                              KalmoWord context, DrawingHostTable* hostTable,
                                              DrawingDrawerTable* drawerTable) {
    // Only the tables given are written to, and only their framework entries; the handlers stay as
    // the owner set them. A null table is stored as null, which is how the entries recognise a
    // role not taken.
    return kalmo_model::generateTablePerformer(instance, name, context,
                                               DrawingPerformerData{hostTable, drawerTable}, [&] {
                                                   if (hostTable) hostTable->draw = drawArea;
                                                   if (drawerTable) {
                                                       drawerTable->setArea = setDrawerArea;
                                                       drawerTable->setLevel = setDrawerLevel;
                                                       drawerTable->redrawRequest = requestRedraw;
                                                   }
                                               });
}

KALMO_API int deleteDrawingPerformer(InteractionInstance* instance, Performer* performer) {
    if (!performer) return kalmoInvalid;
    // A drawer left in the areas would be drawn after it is gone.
    InteractionInstance* own = performer->instance;
    // Comparing the produce function proves that the state word holds a DrawingState before
    // areasOf casts it. The performer's own instance is used, whatever instance was passed in.
    if (own && own->interaction && own->interaction->produce == produceDrawing && areasOf(own)) {
        InstanceLock lock(own);
        // The list knows a drawer by its performer's address, the same name setDrawerArea and
        // setDrawerLevel use, so this must come before the performer is released.
        geometryListRemove(areasOf(own), nameOf(performer));
    }
    return kalmo_model::deleteTablePerformer(instance, performer);
}
