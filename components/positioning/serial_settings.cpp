// Applying key=value items to the serial settings, and writing all six back as text.
#include "serial_settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kalmo/base.h"
#include "kalmo/text.h"
#include "source_address.h"

namespace nimbra {

namespace {

const char* const parityNames[] = {"none", "odd", "even"};
const char* const flowControlNames[] = {"none", "hardware", "software"};
const char settingsFormat[] =
    "port=%d;baudrate=%d;databits=%d;parity=%s;stopbits=%d;dataflowcontrol=%s;";

void applyName(int* target, const char* value, const char* const names[3]) {
    for (int i = 0; i < 3; ++i) {
        if (!std::strcmp(value, names[i])) {
            *target = i;
            return;
        }
    }
}

void applySource(SerialSettings* settings, const char* value) {
    SourceAddress address;
    if (parseSourceAddress(value, &address)) return;
    settings->source = address.kind == SourceKind::serial ? "" : value;
}

void applyItem(SerialSettings* settings, const char* name, const char* value) {
    if (!std::strcmp(name, "port")) settings->port = std::atoi(value);
    else if (!std::strcmp(name, "baudrate")) settings->baudrate = std::atoi(value);
    else if (!std::strcmp(name, "databits")) settings->databits = std::atoi(value);
    else if (!std::strcmp(name, "stopbits")) settings->stopbits = std::atoi(value);
    else if (!std::strcmp(name, "parity")) applyName(&settings->parity, value, parityNames);
    else if (!std::strcmp(name, "dataflowcontrol"))
        applyName(&settings->dataflowcontrol, value, flowControlNames);
    else if (!std::strcmp(name, "source")) applySource(settings, value);
}

} // namespace

int applySettingsText(SerialSettings* settings, const char* text) {
    const char* rest = text;
    while (rest) {
        char* name = nullptr;
        char* value = nullptr;
        rest = parseAttributeValueItem(rest, nullptr, ";", &name, &value);
        // An item without a value leaves its setting as it was.
        if (rest && name && value) applyItem(settings, name, value);
        std::free(name);
        std::free(value);
    }
    return kalmoOk;
}

int formatSettingsText(const SerialSettings& settings, char** text) {
    if (settings.parity < 0 || settings.parity > 2 || settings.dataflowcontrol < 0 ||
        settings.dataflowcontrol > 2)
        return kalmoInvalid;
    const size_t size = sizeof settingsFormat + 65 + settings.source.size() + 8;
    char* result = static_cast<char*>(std::malloc(size));
    if (!result) return kalmoFailed;
    std::snprintf(result, size, settingsFormat, settings.port, settings.baudrate, settings.databits,
                  parityNames[settings.parity], settings.stopbits,
                  flowControlNames[settings.dataflowcontrol]);
    if (!settings.source.empty()) {
        const size_t used = std::strlen(result);
        std::snprintf(result + used, size - used, "source=%s;", settings.source.c_str());
    }
    *text = result;
    return kalmoOk;
}

} // namespace nimbra
