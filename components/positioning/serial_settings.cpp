// The serial settings text: reading it item by item, with a default for each value no port
// takes, and writing all six back.
#include "positioning/serial_settings.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kalmo/base.h"
#include "kalmo/text.h"
#include "platform/serial.h"
#include "positioning/source_address.h"

namespace nimbra {

namespace {

const char* const parityNames[] = {"none", "odd", "even"};
const char* const flowControlNames[] = {"none", "hardware", "software"};
const char settingsFormat[] =
    "port=%d;baudrate=%d;databits=%d;parity=%s;stopbits=%d;dataflowcontrol=%s;";

// The index of the value among the names, or -1.
int nameIndex(const char* value, const char* const names[3]) {
    for (int i = 0; i < 3; ++i) {
        if (!std::strcmp(value, names[i])) return i;
    }
    return -1;
}

// A whole decimal number, or false.
bool decimal(const char* value, int* number) {
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(value, &end, 10);
    if (end == value || *end != '\0' || errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX)
        return false;
    *number = static_cast<int>(parsed);
    return true;
}

// A source that does not read is refused and the port is used, like any other bad value.
bool applySource(SerialSettings* settings, const char* value) {
    SourceAddress address;
    if (parseSourceAddress(value, &address)) {
        settings->source.clear();
        return false;
    }
    settings->source = address.kind == SourceKind::serial ? "" : value;
    return true;
}

// False when the value is not one the port can take; the setting is then the default.
bool applyItem(SerialSettings* settings, const char* name, const char* value) {
    const SerialSettings defaults;
    int number = 0;
    if (!std::strcmp(name, "port")) {
        const bool good = decimal(value, &number) && number >= 1;
        settings->port = good ? number : defaults.port;
        return good;
    }
    if (!std::strcmp(name, "baudrate")) {
        const bool good = decimal(value, &number) && serialBaudRateSupported(number);
        settings->baudrate = good ? number : defaults.baudrate;
        return good;
    }
    if (!std::strcmp(name, "databits")) {
        const bool good = decimal(value, &number) && (number & 0xFF) >= 5 && (number & 0xFF) <= 8;
        settings->databits = good ? number : defaults.databits;
        return good;
    }
    if (!std::strcmp(name, "stopbits")) {
        const bool good = decimal(value, &number);
        settings->stopbits = good ? number : defaults.stopbits;
        return good;
    }
    if (!std::strcmp(name, "parity")) {
        const int index = nameIndex(value, parityNames);
        settings->parity = index >= 0 ? index : defaults.parity;
        return index >= 0;
    }
    if (!std::strcmp(name, "dataflowcontrol")) {
        const int index = nameIndex(value, flowControlNames);
        settings->dataflowcontrol = index >= 0 ? index : defaults.dataflowcontrol;
        return index >= 0;
    }
    if (!std::strcmp(name, "source")) return applySource(settings, value);
    if (!std::strcmp(name, "device")) {
        // A path the settings text can carry back, and nothing relative to wherever we run.
        const bool good = value[0] == '\0' || (value[0] == '/' && !std::strpbrk(value, ";\r\n"));
        settings->device = good ? value : "";
        return good;
    }
    if (!std::strcmp(name, "autobaud")) {
        const bool good = !std::strcmp(value, "0") || !std::strcmp(value, "1");
        settings->autobaud = good && value[0] == '1';
        return good;
    }
    return true;
}

} // namespace

int applySettingsText(SerialSettings* settings, const char* text, std::string* refused) {
    const char* rest = text;
    while (rest) {
        char* name = nullptr;
        char* value = nullptr;
        rest = parseAttributeValueItem(rest, nullptr, ";", &name, &value);
        // An item without a value leaves its setting as it was, but for the device, which it
        // gives back to COMn:.
        if (rest && name && !value && !std::strcmp(name, "device")) settings->device.clear();
        if (rest && name && value && !applyItem(settings, name, value) && refused)
            *refused += std::string(name) + "=" + value + ";";
        std::free(name);
        std::free(value);
    }
    return kalmoOk;
}

int formatSettingsText(const SerialSettings& settings, char** text) {
    if (settings.parity < 0 || settings.parity > 2 || settings.dataflowcontrol < 0 ||
        settings.dataflowcontrol > 2)
        return kalmoInvalid;
    const size_t size =
        sizeof settingsFormat + 65 + settings.source.size() + settings.device.size() + 32;
    char* result = static_cast<char*>(std::malloc(size));
    if (!result) return kalmoFailed;
    std::snprintf(result, size, settingsFormat, settings.port, settings.baudrate, settings.databits,
                  parityNames[settings.parity], settings.stopbits,
                  flowControlNames[settings.dataflowcontrol]);
    if (!settings.source.empty()) {
        const size_t used = std::strlen(result);
        std::snprintf(result + used, size - used, "source=%s;", settings.source.c_str());
    }
    if (!settings.device.empty()) {
        const size_t used = std::strlen(result);
        std::snprintf(result + used, size - used, "device=%s;", settings.device.c_str());
    }
    if (settings.autobaud) {
        const size_t used = std::strlen(result);
        std::snprintf(result + used, size - used, "autobaud=1;");
    }
    *text = result;
    return kalmoOk;
}

std::string completeSettingsText(const SerialSettings& settings) {
    SerialSettings line = settings;
    line.source.clear();
    line.device.clear();
    line.autobaud = false;
    char* six = nullptr;
    if (formatSettingsText(line, &six) != kalmoOk) return {};
    std::string text = six;
    std::free(six);
    text += "source=" + (settings.source.empty() ? std::string("serial") : settings.source) + ";";
    text += "device=" + settings.device + ";";
    text += settings.autobaud ? "autobaud=1;" : "autobaud=0;";
    return text;
}

} // namespace nimbra
