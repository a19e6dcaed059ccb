// Makes and deletes the performers whose data is a record of table pointers, one per role, and
// reaches a role's table and entries through that record.
#pragma once

#include <cstdlib>
#include <type_traits>
#include <utility>

#include "kalmo/base.h"
#include "kalmo/interaction.h"

namespace kalmo_model {

template <typename Field>
struct FieldOf;
template <typename Record, typename Type>
struct FieldOf<Type Record::*> {
    using RecordType = Record;
    using FieldType = Type;
};

// One table of the performer's data record, e.g. roleTableOf<&PassingData::sink>(performer);
// null for a null performer or a role it does not take.
template <auto table>
typename FieldOf<decltype(table)>::FieldType roleTableOf(const Performer* performer) {
    using Record = typename FieldOf<decltype(table)>::RecordType;
    auto* data = performer ? static_cast<Record*>(performer->data) : nullptr;
    return data ? data->*table : nullptr;
}

// Calls an entry of the performer's table, or answers `missing` when the table or the entry
// is not there.
template <auto table, typename Table, typename Result, typename... Parameters,
          typename... Arguments>
Result callRoleEntry(Performer* performer, Result (*Table::*entry)(Performer*, Parameters...),
                     std::type_identity_t<Result> missing, Arguments&&... arguments) {
    Table* found = roleTableOf<table>(performer);
    if (!found || !(found->*entry)) return missing;
    return (found->*entry)(performer, std::forward<Arguments>(arguments)...);
}

// Calls an entry of the first performer of the role in the caller's instance.
template <auto table, typename Table, typename Result, typename... Parameters,
          typename... Arguments>
Result callFirstOfRole(Performer* caller, int role,
                       Result (*Table::*entry)(Performer*, Parameters...),
                       std::type_identity_t<Result> missing, Arguments&&... arguments) {
    return callRoleEntry<table>(getSomePerformer(caller->instance, role), entry, missing,
                                std::forward<Arguments>(arguments)...);
}

// Makes a performer whose data is a copy of `tables`; `bind` writes the framework's entries
// into the owner's tables once the performer exists, so a null answer leaves them untouched.
template <typename Data, typename Bind>
Performer* generateTablePerformer(InteractionInstance* instance, const char* name,
                                  KalmoWord context, const Data& tables, Bind bind) {
    auto* data = static_cast<Data*>(std::malloc(sizeof(Data)));
    if (!data) return nullptr;
    *data = tables;
    Performer* performer = generatePerformer(instance, name, data, context);
    if (!performer) {
        std::free(data);
        return nullptr;
    }
    bind();
    return performer;
}

// Releases the data record and the performer, never the tables: they are the owner's.
inline int deleteTablePerformer(InteractionInstance* instance, Performer* performer) {
    if (!performer) return kalmoInvalid;
    std::free(performer->data);
    return deletePerformer(instance, performer);
}

} // namespace kalmo_model
