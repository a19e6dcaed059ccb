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

// Makes the tables of one performer and hands them to generate, which writes their handlers and
// generates the performer; the tables are released again unless a performer is given back, which
// from then on owns them.
template <typename... Tables, typename Generate>
Performer* generateWithTables(Generate generate) {
    std::tuple<Tables*...> tables{allocateTable<Tables>()...};
    Performer* performer = nullptr;
    if ((std::get<Tables*>(tables) && ...)) performer = generate(*std::get<Tables*>(tables)...);
    if (!performer) (std::free(std::get<Tables*>(tables)), ...);
    return performer;
}

// The handler of a performer that has not been given its own yet: it answers 0 and writes
// nothing.
template <typename... Arguments>
int answerNothing(Arguments...) {
    return 0;
}

// Deletes the performer, then the tables it was made with (the fields of its data given): a
// side's release entry.
template <int (*deleteOne)(InteractionInstance*, Performer*), auto... tableFields>
int releaseWithTables(InteractionInstance* instance, Performer* performer) {
    auto tables = std::make_tuple(kalmo_model::roleTableOf<tableFields>(performer)...);
    int result = deleteOne(instance, performer);
    std::apply([](auto*... table) { (std::free(table), ...); }, tables);
    return result;
}

} // namespace kalmo_components
