// Allocation of a component-side performer's entry tables: each table is its own block, so
// that leave can release exactly what join made.
#pragma once

#include <cstdlib>

namespace kalmo_components {

template <typename Table>
Table* allocateTable() {
    return static_cast<Table*>(std::calloc(1, sizeof(Table)));
}

} // namespace kalmo_components
