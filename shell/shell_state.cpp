#include "shell_state.h"

namespace orvik {

ShellState& shell() {
    static ShellState state;
    return state;
}

ShellTables& tables() {
    static ShellTables shellTables;
    return shellTables;
}

} // namespace orvik
