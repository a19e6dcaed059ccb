// orvik-setup install | uninstall. Exit status 0, or 254 (-2) for anything else or a failed
// start.
#include "launcher.h"

int main(int argc, char** argv) {
    return orvik_setup::runLauncher(argc - 1, const_cast<const char* const*>(argv + 1));
}
