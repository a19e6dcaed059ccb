// Serial ports: the device COMn: opened for reading with the receiver's line settings.
//
// COMn: is $XDG_CONFIG_HOME/orvik/ports/comn (a link the user makes, e.g. to /dev/ttyACM0;
// ~/.config when XDG_CONFIG_HOME is unset or not absolute), else /dev/ttyS<n-1>. A port is opened
// read-only and exclusively, and reads give the bytes already received or wait at most 250 ms for
// one.
#pragma once

#include <cstdint>

#include "platform/types.h"

enum PlatformSerialParity : int {
    serialParityNone = 0,
    serialParityOdd = 1,
    serialParityEven = 2,
};

// The handheld's stop-bit codes: 0 one, 1 one and a half (two here: termios has no 1.5),
// anything else two.
enum PlatformSerialStopBits : int {
    serialStopBitsOne = 0,
    serialStopBitsOneAndHalf = 1,
    serialStopBitsTwo = 2,
};

enum PlatformSerialFlowControl : int {
    serialFlowNone = 0,
    serialFlowHardware = 1, // RTS/CTS
    serialFlowSoftware = 2, // XON/XOFF sent when our input queue fills
};

struct PlatformSerialSettings {
    int baudRate;    // bits per second; a rate termios lacks is refused
    int dataBits;    // 5 to 8 (the low byte is used)
    int parity;      // PlatformSerialParity
    int stopBits;    // PlatformSerialStopBits
    int flowControl; // PlatformSerialFlowControl
};

struct PlatformSerialPort;

// The folder of the COMn: links into buffer (zero-terminated); its length, or -1 when there is
// no home folder or the path does not fit.
PLATFORM_API int serialPortsFolder(char* buffer, int capacity);

// The path that stands for COMn: into buffer (zero-terminated); its length, or -1 when the
// port number is below 1 or the path does not fit.
PLATFORM_API int serialDevicePath(int port, char* buffer, int capacity);

// Opens COMn: (or a path) for reading, exclusively; the device must exist and be a
// terminal. Null when it cannot be opened or another holder has it.
PLATFORM_API PlatformSerialPort* serialOpen(int port);
PLATFORM_API PlatformSerialPort* serialOpenPath(const char* path);

// 1 when termios has the rate (bits per second), else 0.
PLATFORM_API int serialBaudRateSupported(int baudRate);

// Applies the settings, raw (no echo, no line editing, no translation of CR or LF). 0, -5 for
// a null port or settings termios cannot express, -2 when the terminal refuses them.
PLATFORM_API int serialConfigure(PlatformSerialPort* port, const PlatformSerialSettings* settings);

// Up to capacity bytes already received into buffer, waiting at most 250 ms for the first.
// The count (0 when none came in time), or -1 when the line is gone (hung up, unplugged) or
// the read failed: the port must then be closed and opened again.
PLATFORM_API int serialRead(PlatformSerialPort* port, void* buffer, int capacity);

// The rate in bits per second that the terminal behind descriptor receives at (on a
// pseudo-terminal's master, the rate its slave side was set to); 0 for a rate the table of
// rates lacks, -1 when descriptor is no terminal.
PLATFORM_API int serialTerminalBaudRate(int descriptor);

// Closes the port; null is ignored.
PLATFORM_API void serialClose(PlatformSerialPort* port);

// A pseudo-terminal to stand in for a receiver: its slave side is a serial port that
// serialOpenPath opens; whatever is written to the returned master descriptor arrives there.
// Both sides start raw. The slave's path into slavePath; the master descriptor (close it to
// "unplug" the receiver), or -1.
PLATFORM_API int serialOpenPseudoTerminal(char* slavePath, int capacity);
