// Serial settings from their text, written back with all six, and refused values.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "serial_settings.h"

namespace {

std::string textOf(const nimbra::SerialSettings& settings) {
    char* text = nullptr;
    EXPECT_EQ(nimbra::formatSettingsText(settings, &text), 0);
    std::string result = text ? text : "";
    std::free(text);
    return result;
}

TEST(SerialSettings, AppliesItemsAndWritesAllSix) {
    struct {
        const char* control;
        const char* written;
    } cases[] = {
        {"", "port=1;baudrate=4800;databits=8;parity=none;stopbits=0;dataflowcontrol=none;"},
        {"port=2;parity=mark;",
         "port=2;baudrate=4800;databits=8;parity=none;stopbits=0;dataflowcontrol=none;"},
        {"baudrate=9600",
         "port=1;baudrate=9600;databits=8;parity=none;stopbits=0;dataflowcontrol=none;"},
        {"stopbits=2;dataflowcontrol=software;",
         "port=1;baudrate=4800;databits=8;parity=none;stopbits=2;dataflowcontrol=software;"},
        {"dataflowcontrol=hardware;parity=even;databits=7;colour=red;port=;",
         "port=1;baudrate=4800;databits=7;parity=even;stopbits=0;dataflowcontrol=hardware;"},
        {"parity=odd;parity=none;",
         "port=1;baudrate=4800;databits=8;parity=none;stopbits=0;dataflowcontrol=none;"},
    };
    for (const auto& c : cases) {
        nimbra::SerialSettings settings;
        EXPECT_EQ(nimbra::applySettingsText(&settings, c.control), 0);
        EXPECT_EQ(textOf(settings), c.written) << c.control;
    }
}

TEST(SerialSettings, OutOfRangeParityOrFlowControlIsRefused) {
    nimbra::SerialSettings settings;
    settings.parity = 3;
    char* text = nullptr;
    EXPECT_EQ(nimbra::formatSettingsText(settings, &text), -5);
    EXPECT_EQ(text, nullptr);
    settings.parity = 0;
    settings.dataflowcontrol = -1;
    EXPECT_EQ(nimbra::formatSettingsText(settings, &text), -5);
}

} // namespace
