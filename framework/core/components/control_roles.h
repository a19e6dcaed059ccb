// Roles of "componentCtrlAndConf" and the typed views of a performer's tables.
#pragma once

#include "kalmo/control.h"

namespace kalmo_control {

enum ControlRole : int {
    applicationRole = 0,
    componentRole = 1,
    loaderRole = 2,
    controlRoleCount = 3,
};

inline ComponentCtrlAndConfPerformerData* dataOf(Performer* performer) {
    return performer ? static_cast<ComponentCtrlAndConfPerformerData*>(performer->data) : nullptr;
}

inline ComponentCtrlAndConfApplicationTable* applicationTableOf(Performer* performer) {
    auto* data = dataOf(performer);
    return data ? data->application : nullptr;
}

inline ComponentCtrlAndConfComponentTable* componentTableOf(Performer* performer) {
    auto* data = dataOf(performer);
    return data ? data->component : nullptr;
}

inline ComponentCtrlAndConfLoaderTable* loaderTableOf(Performer* performer) {
    auto* data = dataOf(performer);
    return data ? data->loader : nullptr;
}

} // namespace kalmo_control
