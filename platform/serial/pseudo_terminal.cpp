// Pseudo-terminals in raw mode, for receivers played by other programs.
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/serial.h"

PLATFORM_API int serialOpenPseudoTerminal(char* slavePath, int capacity) {
    if (!slavePath || capacity <= 0) return -1;
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0) return -1;
    char name[128];
    termios state;
    // Raw from the start: bytes written before anybody opens the slave are already taken in
    // by the line discipline, which would otherwise turn CR into LF and echo them.
    if (grantpt(master) != 0 || unlockpt(master) != 0 ||
        ptsname_r(master, name, sizeof name) != 0 ||
        static_cast<int>(std::strlen(name)) >= capacity || tcgetattr(master, &state) != 0) {
        close(master);
        return -1;
    }
    cfmakeraw(&state);
    if (tcsetattr(master, TCSANOW, &state) != 0) {
        close(master);
        return -1;
    }
    std::strcpy(slavePath, name);
    return master;
}
