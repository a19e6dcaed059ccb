// Allocation of a component-side performer's entry tables: each table is its own block, so
// that leave can release exactly what join made.
#pragma once

#include <cstdlib>
#include <tuple>

#include "../model/performer_tables.h"
#include "kalmo/interaction.h"

namespace kalmo_components {

template <typename Table>
Table* allocateTable() {
    return static_cast<Table*>(std::calloc(1, sizeof(Table)));
}

// The tables of one performer being made: released again unless a performer keeps them.
template <typename... Tables>
class OwnedTables {
public:
    OwnedTables() : tables_{allocateTable<Tables>()...} {}
    ~OwnedTables() {
        if (!kept_) (std::free(std::get<Tables*>(tables_)), ...);
    }
    OwnedTables(const OwnedTables&) = delete;
    OwnedTables& operator=(const OwnedTables&) = delete;

    bool allMade() const { return (std::get<Tables*>(tables_) && ...); }

    template <typename Table>
    Table* get() const {
        return std::get<Table*>(tables_);
    }

    // From here on the performer owns the tables; a null performer keeps nothing.
    Performer* keptBy(Performer* performer) {
        kept_ = performer != nullptr;
        return performer;
    }

private:
    std::tuple<Tables*...> tables_;
    bool kept_ = false;
};

// Deletes the performer, then the tables it was made with (the fields of its data given).
template <auto... tableFields>
int releaseWithTables(InteractionInstance* instance, Performer* performer,
                      int (*deleteOne)(InteractionInstance*, Performer*)) {
    auto tables = std::make_tuple(kalmo_model::roleTableOf<tableFields>(performer)...);
    int result = deleteOne(instance, performer);
    std::apply([](auto*... table) { (std::free(table), ...); }, tables);
    return result;
}

} // namespace kalmo_components
