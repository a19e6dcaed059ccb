// The Receiver dialog's choices and the settings text they stand for, and the serial devices
// there are to choose from.
#pragma once

#include <string>
#include <vector>

namespace orvik {

enum class ReceiverSource { serial, gpsd, tcp, udp };

struct ReceiverChoices {
    ReceiverSource source = ReceiverSource::serial;
    // "COMn:", a device path, or for the network sources host:port (":port" for UDP on every
    // address); empty for a network source's usual address.
    std::string where = "COM1:";
    int baudrate = 4800;
    bool autobaud = false;
    int parity = 0;      // 0 none, 1 odd, 2 even
    int databits = 8;    // 7 or 8
    int stopbits = 0;    // 0 one, else two
    int flowControl = 0; // 0 none, 1 hardware, 2 software
};

// From the text "nimbraControl" gives; items it does not know leave the defaults.
ReceiverChoices choicesOfControl(const std::string& control);
// The whole text to put back: all six line items, the source, the device and the automatic
// baud rate, so that nothing of the last settings lingers.
std::string controlOfChoices(const ReceiverChoices& choices);

// The serial devices present: /dev/serial/by-id/* first (names that stay with the receiver),
// then /dev/ttyACM*, /dev/ttyUSB*, /dev/ttyS*, then COMn: for each link in portsFolder
// (COM1: always). root stands for "/" in tests.
std::vector<std::string> serialDevicesPresent(const std::string& root,
                                              const std::string& portsFolder);

} // namespace orvik
