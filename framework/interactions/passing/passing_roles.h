// Roles of "dataTransportByPassing" and the fields of a performer's data that hold its tables.
#pragma once

#include "../../core/model/performer_tables.h"
#include "kalmo/passing.h"

namespace kalmo_passing {

enum PassingRole : int { sinkRole = 0, sourceRole = 1, controllerRole = 2, passingRoleCount = 3 };

inline constexpr auto sinkField = &DataTransportByPassingPerformerData::sink;
inline constexpr auto sourceField = &DataTransportByPassingPerformerData::source;
inline constexpr auto controllerField = &DataTransportByPassingPerformerData::controller;

} // namespace kalmo_passing
