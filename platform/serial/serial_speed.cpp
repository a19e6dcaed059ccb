// The table of baud rates and their termios speed codes.
#include "serial_speed.h"

namespace platform_serial {

namespace {

// Maps bits per second to termios codes and back by searching one shared table in either
// direction. Both searches need an exact match, and a rate becomes usable in both by adding one
// row.
struct SpeedCode {
    int baudRate;
    speed_t code;
};

constexpr SpeedCode speedCodes[] = {
    {50, B50},         {75, B75},         {110, B110},         {134, B134},       {150, B150},
    {200, B200},       {300, B300},       {600, B600},         {1200, B1200},     {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},       {19200, B19200},   {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400},   {460800, B460800}, {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000},
};

} // namespace

// Leaves *speed untouched when the rate is missing; 4801 is not rounded to 4800, so callers must
// check the answer first.
int speedOfBaudRate(int baudRate, speed_t* speed) {
    for (const SpeedCode& entry : speedCodes) {
        if (entry.baudRate == baudRate) {
            *speed = entry.code;
            return 1;
        }
    }
    return 0;
}

int baudRateOfSpeed(speed_t speed) {
    for (const SpeedCode& entry : speedCodes) {
        if (entry.code == speed) return entry.baudRate;
    }
    return 0;
}

} // namespace platform_serial
