// The Receiver dialog's choices to and from the settings text, and the serial devices listed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "receiver_choices.h"

namespace {

using orvik::ReceiverChoices;
using orvik::ReceiverSource;

// Checks that receiver settings survive the way through the dialog's choices: choicesOfControl
// turns a settings text into choices, controlOfChoices writes them out again, and each table row
// holds the input with the expected results. Two separate tests cover the addresses filled in for
// empty network fields and the device list built from a made-up directory tree. The rows share the
// string below, which is both a valid input and the set of values that come back when fields are
// unreadable.
const char six[] = "port=1;baudrate=4800;databits=8;parity=none;stopbits=0;dataflowcontrol=none;";

// The text in back is longer than control even for good input, because the writer also puts out
// source, device and autobaud where they were missing.
struct RoundCase {
    const char* name;
    std::string control; // as Nimbra gives it
    ReceiverSource source;
    std::string where;
    std::string back; // what the dialog puts back unchanged
};

// GoogleTest finds this by argument-dependent lookup and names the row in a failure message;
// otherwise it would print the struct's raw bytes.
void PrintTo(const RoundCase& c, std::ostream* out) { *out << c.name; }

class ChoicesTable : public testing::TestWithParam<RoundCase> {};

TEST_P(ChoicesTable, ReadsTheSettingsAndPutsThemBackWhole) {
    const RoundCase& c = GetParam();
    const ReceiverChoices choices = orvik::choicesOfControl(c.control);
    EXPECT_EQ(choices.source, c.source);
    EXPECT_EQ(choices.where, c.where);
    EXPECT_EQ(orvik::controlOfChoices(choices), c.back);
}

// Without a device, port=2 is shown as COM2: and device stays empty in the text; a device path
// wins over the port. A network source drops the device, as the tcp row shows. In the last row bad
// values fall back to those of six, and the unknown key colour disappears.
INSTANTIATE_TEST_SUITE_P(
    Settings, ChoicesTable,
    testing::Values(
        RoundCase{"oldProfileLine", six, ReceiverSource::serial,
                  "COM1:", std::string(six) + "source=serial;device=;autobaud=0;"},
        RoundCase{"secondPortAtSpeed",
                  "port=2;baudrate=38400;databits=7;parity=even;stopbits=2;"
                  "dataflowcontrol=hardware;",
                  ReceiverSource::serial, "COM2:",
                  "port=2;baudrate=38400;databits=7;parity=even;stopbits=2;"
                  "dataflowcontrol=hardware;source=serial;device=;autobaud=0;"},
        RoundCase{"chosenDeviceWithAuto", std::string(six) + "device=/dev/ttyUSB0;autobaud=1;",
                  ReceiverSource::serial, "/dev/ttyUSB0",
                  std::string(six) + "source=serial;device=/dev/ttyUSB0;autobaud=1;"},
        RoundCase{"gpsd", std::string(six) + "source=gpsd://localhost:2947;", ReceiverSource::gpsd,
                  "localhost:2947",
                  std::string(six) + "source=gpsd://localhost:2947;device=;autobaud=0;"},
        RoundCase{"udp", std::string(six) + "source=udp://:10110;", ReceiverSource::udp, ":10110",
                  std::string(six) + "source=udp://:10110;device=;autobaud=0;"},
        RoundCase{"tcpBesideADevice",
                  std::string(six) + "source=tcp://10.0.0.2:10110;device=/dev/ttyACM0;",
                  ReceiverSource::tcp, "10.0.0.2:10110",
                  std::string(six) + "source=tcp://10.0.0.2:10110;device=;autobaud=0;"},
        RoundCase{"nonsense", "port=x;baudrate=;parity=mark;colour=red", ReceiverSource::serial,
                  "COM1:", std::string(six) + "source=serial;device=;autobaud=0;"}),
    [](const testing::TestParamInfo<RoundCase>& info) { return std::string(info.param.name); });

TEST(ReceiverChoices, EmptyNetworkAddressesGetTheUsualOnes) {
    ReceiverChoices c;
    // With the address empty, the source alone decides what is written: udp and tcp share port
    // 10110, but only tcp gets a host.
    c.where.clear();
    c.source = ReceiverSource::gpsd;
    EXPECT_NE(orvik::controlOfChoices(c).find("source=gpsd://localhost:2947;"), std::string::npos);
    c.source = ReceiverSource::udp;
    EXPECT_NE(orvik::controlOfChoices(c).find("source=udp://:10110;"), std::string::npos);
    c.source = ReceiverSource::tcp;
    EXPECT_NE(orvik::controlOfChoices(c).find("source=tcp://localhost:10110;"), std::string::npos);
}

TEST(ReceiverChoices, ListsTheDevicesPresentThenThePorts) {
    namespace fs = std::filesystem;
    // mkdtemp replaces the six X characters in place, so this has to be a writable array.
    char pattern[] = "/tmp/orvik-devices-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path root = pattern;
    fs::create_directories(root / "dev/serial/by-id");
    fs::create_directories(root / "ports");
    // Plain files stand in for devices, so the names decide: tty1 and null must be left out, and
    // ttyS2 must come before ttyS10, which a plain text sort would reverse.
    for (const char* name : {"dev/ttyS10", "dev/ttyS2", "dev/ttyUSB0", "dev/ttyACM0", "dev/tty1",
                             "dev/null", "dev/serial/by-id/usb-GNSS_receiver-if00"})
        std::ofstream(root / name).put('x');
    // com3 is made first, yet COM1: is expected ahead of it; notes is no port name and must not
    // appear.
    fs::create_symlink("/dev/ttyUSB0", root / "ports/com3");
    fs::create_symlink("/nowhere", root / "ports/com1");
    std::ofstream(root / "ports/notes").put('x');

    // The paths start at /dev although the files lie below root, so the root must not show in the
    // result.
    const std::vector<std::string> expected = {"/dev/serial/by-id/usb-GNSS_receiver-if00",
                                               "/dev/ttyACM0",
                                               "/dev/ttyUSB0",
                                               "/dev/ttyS2",
                                               "/dev/ttyS10",
                                               "COM1:",
                                               "COM3:"};
    EXPECT_EQ(orvik::serialDevicesPresent(root.string(), (root / "ports").string()), expected);
    // Without any of them COM1: is still offered.
    EXPECT_EQ(orvik::serialDevicesPresent((root / "none").string(), (root / "none").string()),
              std::vector<std::string>{"COM1:"});
    fs::remove_all(root);
}

} // namespace
