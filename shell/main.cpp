// orvik, the program the user starts. Its exit status is the shell's code modulo 256.
#include <cstdio>

#include "shell.h"
#include "termination.h"

int main() {
    // Without a display the window system would abort the process with advice that misleads.
    if (!platformDisplayAvailable()) {
        std::fputs(
            "orvik: a display is needed, and none could be reached (DISPLAY, "
            "WAYLAND_DISPLAY or QT_QPA_PLATFORM)\n",
            stderr);
        return kalmoFailed;
    }
    orvik::closeWindowOnTermination();
    const int code = orvik::runShell(1);
    platformShutDown();
    return code;
}
