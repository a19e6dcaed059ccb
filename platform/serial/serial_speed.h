// Bits per second to the termios speed codes and back.
#pragma once

#include <termios.h>

namespace platform_serial {

// 1 and the code when termios has the rate, else 0.
int speedOfBaudRate(int baudRate, speed_t* speed);
// The bits per second of a code; 0 for a code not in the table.
int baudRateOfSpeed(speed_t speed);

} // namespace platform_serial
