// The serial port settings and their text: items key=value separated by ";", in any order;
// the text written back always has all six in a fixed order, then the source, the device and
// the automatic baud rate, each only when it is set.
#pragma once

#include <string>

namespace nimbra {

// The rates receivers are set to, slowest first: the Receiver dialog's choices, and the order
// in which the automatic baud rate tries them.
constexpr int receiverBaudRates[] = {4800, 9600, 19200, 38400, 57600, 115200};

struct SerialSettings {
    int port = 1; // COMn:
    int baudrate = 4800;
    int databits = 8;
    int parity = 0;          // 0 none, 1 odd, 2 even
    int stopbits = 0;        // 0 one, 1 one and a half, other two
    int dataflowcontrol = 0; // 0 none, 1 hardware, 2 software
    // Where the sentences come from instead of the port (see source_address.h); empty for
    // the port. "source=serial" sets it empty again.
    std::string source;
    // The serial device to open instead of what COMn: stands for (an absolute path, e.g. one
    // of /dev/serial/by-id); empty for COMn:.
    std::string device;
    // Try each rate in turn until checksummed sentences arrive; the baud rate is where the
    // hunt starts and, once one worked, that rate.
    bool autobaud = false;
};

// Applies every item it knows; unknown keys are left out. A value no port can take (a port
// number below 1, a rate termios lacks, data bits whose low byte is not 5 to 8, a stop-bit code
// that is no number, a parity or flow-control word it does not know, a source that does not
// read) sets that item's default instead, and the item as given is added to refused
// ("baudrate=12345;"). 0.
int applySettingsText(SerialSettings* settings, const char* text, std::string* refused = nullptr);
// A new (malloc) text of all six items, and the source, device and autobaud items when set.
// kalmoOk; kalmoInvalid when parity or flow control is outside 0 to 2; kalmoFailed when memory
// ran out.
int formatSettingsText(const SerialSettings& settings, char** text);
// Every item, those at their defaults too ("source=serial;device=;autobaud=0;" after the six),
// so that applied over other settings it leaves nothing of them. Empty when parity or flow
// control is outside 0 to 2.
std::string completeSettingsText(const SerialSettings& settings);

} // namespace nimbra
