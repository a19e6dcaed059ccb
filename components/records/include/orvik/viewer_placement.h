// Where a viewer plug-in stands on the screen: its viewerPosition and viewerSize.
#pragma once

#include "kalmo.h"
#include "orvik/config_keys.h"

namespace orvik {

struct ViewerPlacement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The component's placement from its own configuration; false when the position or the size
// is missing or has no type.
inline bool readViewerPlacement(Performer* component, ViewerPlacement& placement) {
    const auto* position = reinterpret_cast<const GeometryObject*>(
        componentGetConfig(component, 0, config::viewerPosition));
    const auto* size = reinterpret_cast<const GeometryObject*>(
        componentGetConfig(component, 0, config::viewerSize));
    if (position == nullptr || size == nullptr || position->type == nullptr ||
        size->type == nullptr)
        return false;
    placement.x = static_cast<int>(geometryGetScalar(position, 0));
    placement.y = static_cast<int>(geometryGetScalar(position, 1));
    placement.width = static_cast<int>(geometryGetScalar(size, 0));
    placement.height = static_cast<int>(geometryGetScalar(size, 1));
    return true;
}

} // namespace orvik
