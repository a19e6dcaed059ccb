// Receiver source texts: what reads and what is refused, and the source item of the serial
// settings, written only when it is not the port.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "gpsd_line.h"
#include "positioning/serial_settings.h"
#include "positioning/source_address.h"

namespace {

using nimbra::SourceKind;

TEST(SourceAddress, ReadsTheFormsAndRefusesTheRest) {
    struct {
        const char* text;
        bool good;
        SourceKind kind;
        const char* host;
        int port;
    } cases[] = {
        {"serial", true, SourceKind::serial, "", 0},
        {"gpsd://", true, SourceKind::gpsd, "localhost", 2947},
        {"gpsd://10.0.0.2", true, SourceKind::gpsd, "10.0.0.2", 2947},
        {"gpsd://:3000", true, SourceKind::gpsd, "localhost", 3000},
        {"tcp://mux.local:10111", true, SourceKind::tcp, "mux.local", 10111},
        {"tcp://[::1]:2000", true, SourceKind::tcp, "::1", 2000},
        {"tcp://127.0.0.1", true, SourceKind::tcp, "127.0.0.1", 10110},
        {"udp://:10110", true, SourceKind::udp, "", 10110},
        {"udp://127.0.0.1:4000", true, SourceKind::udp, "127.0.0.1", 4000},
        {"udp://", true, SourceKind::udp, "", 10110},
        {"tcp://", false, SourceKind::serial, "", 0},
        {"tcp://:10110", false, SourceKind::serial, "", 0},
        {"tcp://host:0", false, SourceKind::serial, "", 0},
        {"tcp://host:65536", false, SourceKind::serial, "", 0},
        {"tcp://host:12a", false, SourceKind::serial, "", 0},
        {"tcp://host:", false, SourceKind::serial, "", 0},
        {"udp://[::1", false, SourceKind::serial, "", 0},
        {"udp://[]:5", false, SourceKind::serial, "", 0},
        {"udp://[::1]x", false, SourceKind::serial, "", 0},
        {"gpsd://a b", false, SourceKind::serial, "", 0},
        {"gpsd://host/path", false, SourceKind::serial, "", 0},
        {"http://host:80", false, SourceKind::serial, "", 0},
        {"", false, SourceKind::serial, "", 0},
        {"COM1", false, SourceKind::serial, "", 0},
    };
    for (const auto& c : cases) {
        nimbra::SourceAddress address;
        // No row expects -1, so a refused text that still changes the port shows up below.
        address.port = -1;
        const char* problem = nimbra::parseSourceAddress(c.text, &address);
        if (!c.good) {
            EXPECT_NE(problem, nullptr) << c.text;
            EXPECT_EQ(address.port, -1) << c.text;
            continue;
        }
        // Null means the text was read. The message is built only when the check fails, so a null
        // problem is not streamed.
        ASSERT_EQ(problem, nullptr) << c.text << ": " << problem;
        EXPECT_EQ(address.kind, c.kind) << c.text;
        EXPECT_EQ(address.host, c.host) << c.text;
        EXPECT_EQ(address.port, c.port) << c.text;
    }
}

TEST(SourceSettings, TheSourceItemIsWrittenOnlyWhenItIsNotThePort) {
    // One prefix serves every row, because the rows that name a port item give it the value it has
    // here.
    const std::string plain =
        "port=1;baudrate=4800;databits=8;parity=none;stopbits=0;dataflowcontrol=none;";
    struct {
        const char* control;
        const char* written;
    } cases[] = {
        {"baudrate=4800;", ""},
        {"source=gpsd://localhost:2947;", "source=gpsd://localhost:2947;"},
        {"source=udp://:10110;dataflowcontrol=none;", "source=udp://:10110;"},
        {"source=tcp://;", ""},
        {"source=udp://:1;source=serial;", ""},
        // A source that does not read gives way to the port, like any value no port takes.
        {"source=udp://:1;source=bad;", ""},
    };
    for (const auto& c : cases) {
        nimbra::SerialSettings settings;
        // A source that does not read is no error here: those rows return 0 as well.
        ASSERT_EQ(nimbra::applySettingsText(&settings, c.control), 0);
        char* text = nullptr;
        ASSERT_EQ(nimbra::formatSettingsText(settings, &text), 0);
        EXPECT_EQ(text, plain + c.written) << c.control;
        // The formatted text belongs to the caller, who releases it with free.
        std::free(text);
    }
}

TEST(GpsdLineFilter, LeavesOutWholeJsonLinesWhereverTheReadsCut) {
    // Only a brace at the start of a line marks JSON: the one inside $GPRMC stays, as does the
    // empty line. The final {x is left out although its line never ends.
    const std::string stream =
        "{\"class\":\"VERSION\"}\r\n$GPGGA,1*00\r\n{\"class\":"
        "\"TPV\",\"lat\":1}\n$GPRMC,{2*00\r\n\n{x";
    const std::string kept = "$GPGGA,1*00\r\n$GPRMC,{2*00\r\n\n";
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
        std::string first = stream.substr(0, cut);
        std::string second = stream.substr(cut);
        // One filter sees both halves, since it has to remember across reads whether it is inside
        // a JSON line.
        nimbra::GpsdLineFilter filter;
        std::string out;
        // The filter moves the kept bytes to the front of the buffer and returns their number. It
        // runs before append copies anything, because arguments are evaluated before the call and
        // the string is passed by reference.
        out.append(first, 0,
                   filter.filter(reinterpret_cast<unsigned char*>(first.data()),
                                 static_cast<int>(first.size())));
        out.append(second, 0,
                   filter.filter(reinterpret_cast<unsigned char*>(second.data()),
                                 static_cast<int>(second.size())));
        EXPECT_EQ(out, kept) << "cut at " << cut;
    }
}

} // namespace
