#include "component_sides.h"

#include <cstring>

#include "side_list.h"

namespace kalmo_components {

namespace {

const ComponentSide* const sides[] = {
#ifdef KALMO_SIDE_LOGGING
    &loggingSide,
#endif
#ifdef KALMO_SIDE_EVENTS
    &eventDistributionSide,
#endif
#ifdef KALMO_SIDE_DRAWING
    &drawingSide,
#endif
#ifdef KALMO_SIDE_SHARING
    &sharingSide,
#endif
#ifdef KALMO_SIDE_PASSING
    &passingSide,
#endif
#ifdef KALMO_SIDE_PERSISTENCE
    &persistenceSide,
#endif
    nullptr,
};

} // namespace

const ComponentSide* findComponentSide(const char* interactionName) {
    if (!interactionName) return nullptr;
    for (const ComponentSide* const* side = sides; *side; ++side)
        if (std::strcmp((*side)->interactionName, interactionName) == 0) return *side;
    return nullptr;
}

} // namespace kalmo_components
