// The component sides this build carries: one per interaction whose side file is compiled.
#pragma once

#include "component_sides.h"

// KALMO_SIDE_<NAME> is defined by the build for each side it compiles.

namespace kalmo_components {

extern const ComponentSide loggingSide;
extern const ComponentSide eventDistributionSide;
extern const ComponentSide drawingSide;
extern const ComponentSide sharingSide;
extern const ComponentSide passingSide;
extern const ComponentSide persistenceSide;

} // namespace kalmo_components
