// Between the Receiver dialog's choices and the settings text, and listing the serial devices.
#include "receiver_choices.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "positioning/serial_settings.h"
#include "positioning/source_address.h"

namespace orvik {
namespace {

namespace fs = std::filesystem;

// Converts between the positioning settings text and the values a dialog can show, and lists the
// serial ports found in the file system. The two conversions mirror each other: one parses the
// text and narrows it to the offered values, the other fills a whole settings record and has it
// written out as text. Both walk the same table, which ties a network source to its kind and
// prefix, so another network source needs a row there. The listing gives ports as device paths or
// as COMn:, the two forms the conversions take back.
struct SourceScheme {
    ReceiverSource source;
    nimbra::SourceKind kind;
    const char* prefix;
};
// Serial has no row: a source that matches none of these keeps the serial values, and no source
// text is written for it.
constexpr SourceScheme schemes[] = {{ReceiverSource::gpsd, nimbra::SourceKind::gpsd, "gpsd://"},
                                    {ReceiverSource::tcp, nimbra::SourceKind::tcp, "tcp://"},
                                    {ReceiverSource::udp, nimbra::SourceKind::udp, "udp://"}};

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// A port number from 1 on, digits only; else 0.
int portNumber(const std::string& digits) {
    // Seven digits at most keep the value within int, so atoi cannot overflow; "0" passes this
    // test and still gives 0.
    if (digits.empty() || digits.size() > 7 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return std::atoi(digits.c_str());
}

// COMn: as a port number, or 0.
int portOf(const std::string& where) {
    if (!startsWith(where, "COM") || where.size() < 5 || where.back() != ':') return 0;
    // For "COM12:" the size is 6, so two characters from index 3 are taken: "12".
    return portNumber(where.substr(3, where.size() - 4));
}

void addMatching(const fs::path& folder, const std::string& prefix,
                 std::vector<std::string>* devices) {
    std::error_code error;
    std::vector<std::string> found;
    // Failures go to error instead of being thrown: a folder that is missing adds nothing, and a
    // failure midway ends the walk with the names found so far.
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
    nimbra::SerialSettings settings;
    nimbra::applySettingsText(&settings, control.c_str());
    ReceiverChoices choices;
    choices.baudrate = settings.baudrate;
    choices.autobaud = settings.autobaud;
    choices.parity = settings.parity;
    // The dialog offers 7 and 8 data bits, one stop bit or two.
    choices.databits = (settings.databits & 0xFF) == 7 ? 7 : 8;
    choices.stopbits = settings.stopbits == 0 ? 0 : 2;
    choices.flowControl = settings.dataflowcontrol;
    choices.where =
        settings.device.empty() ? "COM" + std::to_string(settings.port) + ":" : settings.device;
    nimbra::SourceAddress address;
    // A nonzero answer from parseSourceAddress also ends here, so a source that does not parse is
    // shown as serial, with the port or device set above.
    if (settings.source.empty() || nimbra::parseSourceAddress(settings.source.c_str(), &address))
        return choices;
    for (const SourceScheme& scheme : schemes) {
        if (scheme.kind == address.kind) {
            choices.source = scheme.source;
            choices.where = settings.source.substr(std::string(scheme.prefix).size());
        }
    }
    return choices;
}

std::string controlOfChoices(const ReceiverChoices& choices) {
    nimbra::SerialSettings settings;
    const int port = portOf(choices.where);
    settings.port = port > 0 ? port : 1;
    settings.baudrate = choices.baudrate;
    settings.databits = choices.databits;
    settings.parity = std::clamp(choices.parity, 0, 2);
    settings.stopbits = choices.stopbits;
    settings.dataflowcontrol = std::clamp(choices.flowControl, 0, 2);
    settings.autobaud = choices.autobaud;
    // A serial choice outside the COMn: form is taken as a device path, while port stays at 1. A
    // network address must not land in device, hence the test of the source.
    if (choices.source == ReceiverSource::serial && port == 0) settings.device = choices.where;
    for (const SourceScheme& scheme : schemes) {
        if (scheme.source != choices.source) continue;
        std::string where = choices.where;
        // The usual addresses: gpsd on this machine, NMEA over the network on 10110.
        if (where.empty())
            where = choices.source == ReceiverSource::gpsd  ? "localhost:2947"
                    : choices.source == ReceiverSource::udp ? ":10110"
                                                            : "localhost:10110";
        settings.source = scheme.prefix + where;
    }
    return nimbra::completeSettingsText(settings);
}

std::vector<std::string> serialDevicesPresent(const std::string& root,
                                              const std::string& portsFolder) {
    std::vector<std::string> devices;
    const fs::path dev = fs::path(root) / "dev";
    addMatching(dev / "serial" / "by-id", "", &devices);
    for (const char* prefix : {"ttyACM", "ttyUSB", "ttyS"}) addMatching(dev, prefix, &devices);
    // With root "/tmp/t", "/tmp/t/dev/ttyS0" is cut to "/dev/ttyS0"; root must come without a
    // trailing slash for the leading one to remain.
    if (!root.empty() && root != "/") {
        // Shown as the user knows them, not under the test's root.
        for (std::string& device : devices) device = device.substr(root.size());
    }
    std::vector<std::string> ports{"COM1:"};
    std::error_code error;
    for (fs::directory_iterator it(portsFolder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        // com1 is left out because COM1: is in the list already; a link com10 becomes "COM10:".
        if (startsWith(name, "com") && portNumber(name.substr(3)) > 1)
            ports.push_back("COM" + name.substr(3) + ":");
    }
    std::sort(ports.begin() + 1, ports.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    devices.insert(devices.end(), ports.begin(), ports.end());
    return devices;
}

} // namespace orvik
