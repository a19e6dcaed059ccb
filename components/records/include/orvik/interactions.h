// What a plug-in's join and destroy callbacks ask about an interaction's name.
#pragma once

#include <cstddef>
#include <cstring>

#include "kalmo.h"

namespace orvik {

// Whether name is one of names; a null name is none of them.
template <std::size_t count>
bool isOneOf(const char* name, const char* const (&names)[count]) {
    if (name == nullptr) return false;
    for (const char* candidate : names)
        if (std::strcmp(candidate, name) == 0) return true;
    return false;
}

// The name of the interaction a component's performer belongs to, or null.
inline const char* interactionOf(const Performer* component) {
    if (component == nullptr || component->instance == nullptr ||
        component->instance->interaction == nullptr)
        return nullptr;
    return component->instance->interaction->name;
}

} // namespace orvik
