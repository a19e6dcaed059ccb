// The serial port settings and their text: items key=value separated by ";", in any order;
// the text written back always has all six in a fixed order.
#pragma once

namespace nimbra {

struct SerialSettings {
    int port = 1; // COMn:
    int baudrate = 4800;
    int databits = 8;
    int parity = 0;          // 0 none, 1 odd, 2 even
    int stopbits = 0;        // 0 one, 1 one and a half, other two
    int dataflowcontrol = 0; // 0 none, 1 hardware, 2 software
};

// Applies every item it knows; unknown keys and values are left out. 0.
int applySettingsText(SerialSettings* settings, const char* text);
// A new (malloc) text of all six items. kalmoOk; kalmoInvalid when parity or flow control is
// outside 0 to 2; kalmoFailed when memory ran out.
int formatSettingsText(const SerialSettings& settings, char** text);

} // namespace nimbra
