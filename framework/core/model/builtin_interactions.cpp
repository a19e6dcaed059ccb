// The interactions every registry holds, in registry order. Adding an interaction means
// adding its init function here.
#include "interaction_registry.h"
#include "kalmo/control.h"
#include "kalmo/drawing.h"
#include "kalmo/events.h"
#include "kalmo/logging.h"
#include "kalmo/passing.h"
#include "kalmo/persistence.h"
#include "kalmo/sharing.h"

namespace {

const kalmo_model::InteractionInitFunction builtinInteractions[] = {
    loggingInteractionInit,
    componentCtrlAndConfInteractionInit,
    drawingInteractionInit,
    eventDistributionInteractionInit,
    dataTransportBySharingInteractionInit,
    dataTransportByPassingInteractionInit,
    persistenceInteractionInit,
    nullptr,
};

} // namespace

KALMO_API int initInteractionManagement(void) {
    return kalmo_model::buildInteractionRegistry(builtinInteractions);
}
