// The serial settings text: items applied, values no port takes, all six written back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "positioning/serial_settings.h"

namespace {

// Checks the settings text in both directions: applySettingsText changes a SerialSettings item by
// item, and this helper turns the outcome back into text through formatSettingsText. Comparing the
// whole text also shows that items a case does not mention stayed as they were. The formatter
// hands over an allocated string, which the caller must release with free. The expectation does
// not end the helper on failure, since googletest's ASSERT macros cannot be used in a function
// that returns a value; a null text is therefore read as an empty one.
std::string textOf(const nimbra::SerialSettings& settings) {
    char* text = nullptr;
    EXPECT_EQ(nimbra::formatSettingsText(settings, &text), 0);
    std::string result = text ? text : "";
    std::free(text);
    return result;
}

TEST(SerialSettings, AppliesItemsAndWritesAllSix) {
    // Each row starts from default settings. An item may lack its last semicolon, an unknown name
    // such as colour is passed over, an empty port leaves 1, and of two items with the same name
    // the later one wins: parity=odd;parity=none; ends as none. The call returns 0 even for
    // parity=mark.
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

// Each value no port takes is named and gives way to its default, whatever was set before;
// every value a port takes is kept.
TEST(SerialSettings, ValuesNoPortTakesAreNamedAndGetTheirDefaults) {
    // In the second row both values are refused, and both are named in the order given. The last
    // row takes 264 because its low byte is 8 (256 + 8), and it is written back whole as 264, not
    // as 8.
    struct {
        const char* control;
        const char* written;
        const char* refused;
    } cases[] = {
        {"baudrate=12345;",
         "port=2;baudrate=4800;databits=7;parity=odd;stopbits=1;"
         "dataflowcontrol=hardware;",
         "baudrate=12345;"},
        {"databits=9;databits=4;",
         "port=2;baudrate=9600;databits=8;parity=odd;stopbits=1;"
         "dataflowcontrol=hardware;",
         "databits=9;databits=4;"},
        {"parity=mark;stopbits=two;dataflowcontrol=rts;",
         "port=2;baudrate=9600;databits=7;parity=none;stopbits=0;dataflowcontrol=none;",
         "parity=mark;stopbits=two;dataflowcontrol=rts;"},
        {"port=0;baudrate=fast;databits=8x;",
         "port=1;baudrate=4800;databits=8;parity=odd;stopbits=1;dataflowcontrol=hardware;",
         "port=0;baudrate=fast;databits=8x;"},
        {"port=12;baudrate=115200;databits=5;parity=even;stopbits=7;dataflowcontrol=software;",
         "port=12;baudrate=115200;databits=5;parity=even;stopbits=7;dataflowcontrol=software;", ""},
        // Only the low byte of the data bits counts.
        {"databits=264;baudrate=50;",
         "port=2;baudrate=50;databits=264;parity=odd;stopbits=1;"
         "dataflowcontrol=hardware;",
         ""},
    };
    for (const auto& c : cases) {
        nimbra::SerialSettings settings;
        // All six starting values differ from the defaults, so a value that was reset can be told
        // from one that was merely left alone: a refused baud rate must end as 4800 and not as
        // this 9600.
        ASSERT_EQ(nimbra::applySettingsText(&settings,
                                            "port=2;baudrate=9600;databits=7;parity=odd;"
                                            "stopbits=1;dataflowcontrol=hardware;"),
                  0);
        std::string refused;
        // The optional third argument collects the refused items as text, each with its semicolon,
        // and stays empty when all were taken. Refusals do not change the return value.
        EXPECT_EQ(nimbra::applySettingsText(&settings, c.control, &refused), 0);
        EXPECT_EQ(textOf(settings), c.written) << c.control;
        EXPECT_EQ(refused, c.refused) << c.control;
    }
}

TEST(SerialSettings, OutOfRangeParityOrFlowControlIsRefused) {
    nimbra::SerialSettings settings;
    // Set directly in the struct, because applySettingsText would put a default in place of a
    // value it refuses.
    settings.parity = 3;
    char* text = nullptr;
    EXPECT_EQ(nimbra::formatSettingsText(settings, &text), -5);
    // On failure the pointer must still be null, so there is nothing for the caller to free.
    EXPECT_EQ(text, nullptr);
    // Parity is made valid again so that the second refusal can only come from the flow control.
    settings.parity = 0;
    settings.dataflowcontrol = -1;
    EXPECT_EQ(nimbra::formatSettingsText(settings, &text), -5);
}

} // namespace

// The device and the automatic baud rate are written only when set, after the six, so that a
// profile that uses neither is saved as before; values they cannot take are refused.
TEST(SerialSettings, DeviceAndAutomaticBaudRateComeAfterTheSixWhenSet) {
    const char* const six =
        "port=1;baudrate=4800;databits=8;parity=none;stopbits=0;dataflowcontrol=none;";
    // Turning both off explicitly writes just the six, the same as never naming them. A bare
    // ttyUSB0 is refused where a full path under /dev is taken, and autobaud=yes is refused as
    // well; neither then appears in the written text. A source is kept as given, with its own
    // colons and slashes.
    struct {
        const char* control;
        std::string written;
        const char* refused;
    } cases[] = {
        {"device=/dev/serial/by-id/usb-u-blox_GNSS-if00;autobaud=1;",
         std::string(six) + "device=/dev/serial/by-id/usb-u-blox_GNSS-if00;autobaud=1;", ""},
        {"autobaud=0;device=;", six, ""},
        {"device=ttyUSB0;autobaud=yes;", six, "device=ttyUSB0;autobaud=yes;"},
        {"source=udp://:10110;device=/dev/ttyACM0;",
         std::string(six) + "source=udp://:10110;device=/dev/ttyACM0;", ""},
    };
    for (const auto& c : cases) {
        nimbra::SerialSettings settings;
        std::string refused;
        EXPECT_EQ(nimbra::applySettingsText(&settings, c.control, &refused), 0);
        EXPECT_EQ(textOf(settings), c.written) << c.control;
        EXPECT_EQ(refused, c.refused) << c.control;
    }
}

// The dialog returns a receiver to COMn: by an empty device.
TEST(SerialSettings, AnEmptyDeviceGoesBackToThePort) {
    nimbra::SerialSettings settings;
    ASSERT_EQ(nimbra::applySettingsText(&settings, "device=/dev/ttyUSB0;autobaud=1;"), 0);
    // Applied to the same settings as the line before, so the empty value has to clear the stored
    // device; were it skipped as missing, the old path would still be written below.
    ASSERT_EQ(nimbra::applySettingsText(&settings, "device=;autobaud=0;"), 0);
    EXPECT_EQ(textOf(settings),
              "port=1;baudrate=4800;databits=8;parity=none;stopbits=0;dataflowcontrol=none;");
}
