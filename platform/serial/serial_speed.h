// Bits per second to the termios speed codes.
#pragma once

#include <termios.h>

namespace platform_serial {

// 1 and the code when termios has the rate, else 0.
int speedOfBaudRate(int baudRate, speed_t* speed);

} // namespace platform_serial
