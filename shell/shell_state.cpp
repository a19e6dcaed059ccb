// The shell's one state record and its entry tables.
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
