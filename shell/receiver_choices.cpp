// Between the Receiver dialog's choices and the settings text, and listing the serial devices.
#include "receiver_choices.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace orvik {
namespace {

namespace fs = std::filesystem;

// Translates the receiver's settings between a "name=value;" text and a ReceiverChoices, and
// gathers the device names a user can pick from. Reading starts from the defaults and settles the
// address last, once port, device and source are all known; writing produces items that the reader
// turns back into the same address. The order of both name tables is part of the format in memory:
// parity and flow control are stored as indexes into them.
const char* const parityNames[] = {"none", "odd", "even"};
const char* const flowNames[] = {"none", "hardware", "software"};

struct SourceScheme {
    ReceiverSource source;
    const char* prefix;
};
constexpr SourceScheme schemes[] = {{ReceiverSource::gpsd, "gpsd://"},
                                    {ReceiverSource::tcp, "tcp://"},
                                    {ReceiverSource::udp, "udp://"}};

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

int indexOf(const std::string& value, const char* const names[3], int fallback) {
    for (int i = 0; i < 3; ++i) {
        if (value == names[i]) return i;
    }
    return fallback;
}

// Zero, negative numbers, trailing text and anything from 10000000 up give the fallback. A caller
// that passes 0 can therefore tell a usable number from everything else.
int number(const std::string& value, int fallback) {
    char* end = nullptr;
    const long parsed = std::strtol(value.c_str(), &end, 10);
    return end != value.c_str() && *end == '\0' && parsed > 0 && parsed < 10000000
               ? static_cast<int>(parsed)
               : fallback;
}

// COMn: as a port number, or 0.
int portOf(const std::string& where) {
    // The shortest accepted form is "COM1:", five characters. For "COM12:" the substring starts at
    // 3 and takes 6 - 4 = 2 characters, "12".
    if (!startsWith(where, "COM") || where.size() < 5 || where.back() != ':') return 0;
    return number(where.substr(3, where.size() - 4), 0);
}

void addMatching(const fs::path& folder, const std::string& prefix,
                 std::vector<std::string>* devices) {
    std::error_code error;
    std::vector<std::string> found;
    // A folder that is missing or can't be read sets error and adds nothing; the error_code forms
    // keep the iterator from throwing.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (startsWith(name, prefix)) found.push_back(it->path().string());
    }
    // ttyS2 before ttyS10.
    std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    devices->insert(devices->end(), found.begin(), found.end());
}

} // namespace

ReceiverChoices choicesOfControl(const std::string& control) {
    ReceiverChoices choices;
    int port = 1;
    std::string device;
    std::string source;
    std::size_t at = 0;
    while (at < control.size()) {
        std::size_t end = control.find(';', at);
        if (end == std::string::npos) end = control.size();
        const std::string item = control.substr(at, end - at);
        at = end + 1;
        const std::size_t equals = item.find('=');
        if (equals == std::string::npos) continue;
        const std::string name = item.substr(0, equals);
        const std::string value = item.substr(equals + 1);
        // The port is only noted here, because a device or source item may still follow and would
        // take precedence over it.
        if (name == "port") port = number(value, 1);
        else if (name == "baudrate") choices.baudrate = number(value, 4800);
        else if (name == "databits") choices.databits = number(value, 8) == 7 ? 7 : 8;
        else if (name == "parity") choices.parity = indexOf(value, parityNames, 0);
        else if (name == "stopbits") choices.stopbits = number(value, 0) == 0 ? 0 : 2;
        else if (name == "dataflowcontrol") choices.flowControl = indexOf(value, flowNames, 0);
        else if (name == "device") device = value;
        else if (name == "autobaud") choices.autobaud = value == "1";
        else if (name == "source") source = value;
    }
    choices.where = device.empty() ? "COM" + std::to_string(port) + ":" : device;
    for (const SourceScheme& scheme : schemes) {
        if (startsWith(source, scheme.prefix)) {
            choices.source = scheme.source;
            choices.where = source.substr(std::string(scheme.prefix).size());
        }
    }
    return choices;
}

std::string controlOfChoices(const ReceiverChoices& choices) {
    const int port = portOf(choices.where);
    // A device path has no port number, so port=1 is written as a filler and the device item
    // carries the path. "COM3:" goes the other way: port=3 with an empty device, which reads back
    // as "COM3:".
    std::string text = "port=" + std::to_string(port > 0 ? port : 1) +
                       ";baudrate=" + std::to_string(choices.baudrate) +
                       ";databits=" + std::to_string(choices.databits) +
                       ";parity=" + parityNames[std::clamp(choices.parity, 0, 2)] +
                       ";stopbits=" + std::to_string(choices.stopbits) +
                       ";dataflowcontrol=" + flowNames[std::clamp(choices.flowControl, 0, 2)] + ";";
    if (choices.source == ReceiverSource::serial) {
        text += "source=serial;device=";
        if (port == 0) text += choices.where;
        text += ";";
    } else {
        for (const SourceScheme& scheme : schemes) {
            if (scheme.source != choices.source) continue;
            std::string where = choices.where;
            // The usual addresses: gpsd on this machine, NMEA over the network on 10110.
            if (where.empty())
                where = choices.source == ReceiverSource::gpsd  ? "localhost:2947"
                        : choices.source == ReceiverSource::udp ? ":10110"
                                                                : "localhost:10110";
            text += std::string("source=") + scheme.prefix + where + ";";
        }
        text += "device=;";
    }
    text += choices.autobaud ? "autobaud=1;" : "autobaud=0;";
    return text;
}

std::vector<std::string> serialDevicesPresent(const std::string& root,
                                              const std::string& portsFolder) {
    std::vector<std::string> devices;
    const fs::path dev = fs::path(root) / "dev";
    // The empty prefix matches every name in the folder.
    addMatching(dev / "serial" / "by-id", "", &devices);
    for (const char* prefix : {"ttyACM", "ttyUSB", "ttyS"}) addMatching(dev, prefix, &devices);
    // A root of "/tmp/x" turns "/tmp/x/dev/ttyS0" into "/dev/ttyS0". The root must come without a
    // trailing slash, or the device's leading slash is cut off with it.
    if (!root.empty() && root != "/") {
        // Shown as the user knows them, not under the test's root.
        for (std::string& device : devices) device = device.substr(root.size());
    }
    std::vector<std::string> ports{"COM1:"};
    std::error_code error;
    for (fs::directory_iterator it(portsFolder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        // Only numbers above 1 pass, so COM1: is not listed twice. "com7" becomes "COM7:", while
        // "com" or "comx" falls back to 0 and is skipped.
        if (startsWith(name, "com") && number(name.substr(3), 0) > 1)
            ports.push_back("COM" + name.substr(3) + ":");
    }
    // Sorting starts after the first entry to keep COM1: at the head.
    std::sort(ports.begin() + 1, ports.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    devices.insert(devices.end(), ports.begin(), ports.end());
    return devices;
}

} // namespace orvik
