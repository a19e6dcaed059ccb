// The component side of an interaction: a component's request goes through the framework entry
// of its own performer in that interaction.
#pragma once

#include <type_traits>
#include <utility>

#include "../model/performer_tables.h"
#include "kalmo/component.h"

namespace kalmo_components {

// The component's performer in one interaction (a field of its record), or null.
template <Performer* ComponentRecord::*interaction>
Performer* componentPerformerOf(Performer* component) {
    ComponentRecord* record = componentRecordOf(component);
    return record ? record->*interaction : nullptr;
}

// Calls an entry of one table of the component's performer, or answers `missing` without that
// performer, table or entry.
template <Performer* ComponentRecord::*interaction, auto table, typename Table, typename Result,
          typename... Parameters, typename... Arguments>
Result callComponentEntry(Performer* component, Result (*Table::*entry)(Performer*, Parameters...),
                          std::type_identity_t<Result> missing, Arguments&&... arguments) {
    return kalmo_model::callRoleEntry<table>(componentPerformerOf<interaction>(component), entry,
                                             missing, std::forward<Arguments>(arguments)...);
}

} // namespace kalmo_components
