// The table of component sides, looked up by interaction name.
#include "component_sides.h"

#include <cstring>

#include "side_list.h"

namespace kalmo_components {

namespace {

const ComponentSide* const sides[] = {
    &loggingSide, &eventDistributionSide, &drawingSide, &sharingSide,
    &passingSide, &persistenceSide,       nullptr,
};

} // namespace

const ComponentSide* findComponentSide(const char* interactionName) {
    if (!interactionName) return nullptr;
    for (const ComponentSide* const* side = sides; *side; ++side)
        if (std::strcmp((*side)->interactionName, interactionName) == 0) return *side;
    return nullptr;
}

} // namespace kalmo_components
