// Roles of "componentCtrlAndConf".
#pragma once

namespace kalmo_control {

enum ControlRole : int { applicationRole = 0, componentRole = 1, loaderRole = 2, controlRoleCount };

} // namespace kalmo_control
