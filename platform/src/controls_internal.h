// What the control sources share beyond internal.h.
#pragma once

#include "internal.h"

namespace platform {

struct ControlData {
    virtual ~ControlData() = default;
};

} // namespace platform
