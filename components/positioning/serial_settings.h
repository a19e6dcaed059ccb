// The serial port settings and their text: items key=value separated by ";", in any order;
// the text written back always has all six in a fixed order, then the source when there is one.
#pragma once

#include <string>

namespace nimbra {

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
};

// Applies every item it knows; unknown keys and values, and sources that do not read, are
// left out. 0.
int applySettingsText(SerialSettings* settings, const char* text);
// A new (malloc) text of all six items, and the source item when the source is not the port. 0; -5
// when parity or flow control is outside 0 to 2; -1 when memory ran out.
int formatSettingsText(const SerialSettings& settings, char** text);

} // namespace nimbra
