// A component's side in each of the six interactions besides control.
#pragma once

#include "component_sides.h"

namespace kalmo_components {

extern const ComponentSide loggingSide;
extern const ComponentSide eventDistributionSide;
extern const ComponentSide drawingSide;
extern const ComponentSide sharingSide;
extern const ComponentSide passingSide;
extern const ComponentSide persistenceSide;

} // namespace kalmo_components
