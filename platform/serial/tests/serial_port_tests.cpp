// Serial ports on pseudo-terminals: COMn's path, exclusive opening, settings, reads, hang-ups.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <termios.h>
#include <unistd.h>

#include "platform/serial.h"

namespace {

namespace fs = std::filesystem;

// A private configuration folder for the port links, restored afterwards.
class ConfigHome {
public:
    // mkdtemp replaces the X characters inside pattern, which therefore has to be a writable array
    // and not a literal.
    ConfigHome() {
        char pattern[] = "/tmp/serial-config-XXXXXX";
        directory_ = mkdtemp(pattern);
        const char* old = std::getenv("XDG_CONFIG_HOME");
        // Copied, because the setenv below may invalidate the pointer getenv gave.
        if (old) old_ = old;
        // Tells an unset variable from an empty one, so that the destructor can restore either
        // state exactly.
        hadOld_ = old != nullptr;
        setenv("XDG_CONFIG_HOME", directory_.c_str(), 1);
        fs::create_directories(directory_ + "/orvik/ports");
    }
    ~ConfigHome() {
        if (hadOld_) setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
        else unsetenv("XDG_CONFIG_HOME");
        fs::remove_all(directory_);
    }
    std::string link(int port) const {
        return directory_ + "/orvik/ports/com" + std::to_string(port);
    }
    // create_symlink fails on an existing name, so an older link goes first. The target need not
    // exist.
    void makeLink(int port, const std::string& target) const {
        fs::remove(link(port));
        fs::create_symlink(target, link(port));
    }

private:
    std::string directory_;
    std::string old_;
    bool hadOld_ = false;
};

// Owns the master side; master is -1 when opening failed, which the tests check before relying on
// it.
struct PseudoTerminal {
    PseudoTerminal() { master = serialOpenPseudoTerminal(slave, sizeof slave); }
    ~PseudoTerminal() {
        if (master >= 0) close(master);
    }
    // Closing the master is what the slave side sees as a hang-up. The -1 keeps the destructor
    // from closing the same descriptor number again.
    void unplug() {
        close(master);
        master = -1;
    }
    int master = -1;
    char slave[128] = {};
};

// A pseudo-terminal with a port open on its slave side, closed again at the end.
struct OpenPort {
    // Has to stand before port, whose initialiser uses the slave path. On the way out the
    // destructor body closes the port first, and only then does the terminal close its master.
    PseudoTerminal terminal;
    PlatformSerialPort* port = serialOpenPath(terminal.slave);
    ~OpenPort() {
        if (port) serialClose(port);
    }
};

std::string pathOf(int port) {
    char buffer[4096];
    const int length = serialDevicePath(port, buffer, sizeof buffer);
    return length < 0 ? std::string("(none)") : std::string(buffer, length);
}

TEST(SerialDevicePath, LinkOfTheUserElseTheStandardPort) {
    ConfigHome home;
    EXPECT_EQ(pathOf(1), "/dev/ttyS0");
    EXPECT_EQ(pathOf(4), "/dev/ttyS3");
    home.makeLink(2, "/dev/ttyACM0");
    EXPECT_EQ(pathOf(2), home.link(2)); // dangling until the receiver is plugged in
    EXPECT_EQ(pathOf(0), "(none)");
    EXPECT_EQ(pathOf(-3), "(none)");
    // Too small for the link's path and for /dev/ttyS0 alike, so both attempts of serialDevicePath
    // fail.
    char tiny[4];
    EXPECT_EQ(serialDevicePath(1, tiny, sizeof tiny), -1);
}

TEST(SerialDevicePath, PortsFolderIsTheLinksFolderAndIgnoresARelativeConfigHome) {
    ConfigHome home;
    char folder[4096];
    const int length = serialPortsFolder(folder, sizeof folder);
    ASSERT_GT(length, 0);
    EXPECT_EQ(home.link(2), std::string(folder, length) + "/com2");
    const char* oldHome = std::getenv("HOME");
    // Copied before HOME is changed, for the pointer from getenv may not outlive that.
    const std::string savedHome = oldHome ? oldHome : "";
    setenv("HOME", "/home/someone", 1);
    // Not starting with a slash, this value is passed over and the folder comes from HOME.
    setenv("XDG_CONFIG_HOME", "relative/config", 1);
    ASSERT_GT(serialPortsFolder(folder, sizeof folder), 0);
    EXPECT_STREQ(folder, "/home/someone/.config/orvik/ports");
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("HOME");
    EXPECT_EQ(serialPortsFolder(folder, sizeof folder), -1);
    // Without any ports folder the number still leads to the standard device.
    EXPECT_EQ(pathOf(2), "/dev/ttyS1");
    // XDG_CONFIG_HOME needs no such step here, as the destructor of home restores it.
    if (oldHome) setenv("HOME", savedHome.c_str(), 1);
    char tiny[8];
    setenv("XDG_CONFIG_HOME", "/a/long/enough/folder", 1);
    EXPECT_EQ(serialPortsFolder(tiny, sizeof tiny), -1);
}

// A pipe has a valid descriptor but no terminal settings, so tcgetattr fails on it.
TEST(SerialPort, TerminalRateOfSomethingThatIsNoTerminal) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    EXPECT_EQ(serialTerminalBaudRate(ends[0]), -1);
    close(ends[0]);
    close(ends[1]);
}

TEST(SerialPort, OpensOnlyTerminalsThatExistAndOnlyOnce) {
    PseudoTerminal terminal;
    ASSERT_GE(terminal.master, 0);
    EXPECT_EQ(serialOpenPath("/nonexistent/tty"), nullptr);
    EXPECT_EQ(serialOpenPath("/etc/hostname"), nullptr);
    PlatformSerialPort* port = serialOpenPath(terminal.slave);
    ASSERT_NE(port, nullptr);
    // The lock belongs to the single opening and not to the process, so a second opening is
    // refused even from the same program.
    EXPECT_EQ(serialOpenPath(terminal.slave), nullptr);
    serialClose(port);
    // Succeeds only because serialClose has released the line.
    port = serialOpenPath(terminal.slave);
    EXPECT_NE(port, nullptr);
    serialClose(port);
}

TEST(SerialPort, OpensComNThroughTheLink) {
    ConfigHome home;
    PseudoTerminal terminal;
    ASSERT_GE(terminal.master, 0);
    home.makeLink(3, terminal.slave);
    PlatformSerialPort* port = serialOpen(3);
    ASSERT_NE(port, nullptr);
    // The port was never configured; a lone character without a line end gets through because
    // serialOpenPseudoTerminal has already made the terminal raw.
    ASSERT_EQ(write(terminal.master, "$", 1), 1);
    char byte = 0;
    int count = 0;
    // A read that times out gives 0 and is tried again, at 250 ms each for about 10 seconds in
    // all. A failure gives -1 and ends the loop at once.
    for (int tries = 0; tries < 40 && count == 0; ++tries) count = serialRead(port, &byte, 1);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(byte, '$');
    serialClose(port);
}

TEST(SerialPort, SettingsReachTheTerminal) {
    // Each case names flags that must be on and flags that must be off, so a setting that wrongly
    // switches on another one is caught too.
    struct {
        PlatformSerialSettings settings;
        speed_t speed;
        tcflag_t controlSet;   // must be set
        tcflag_t controlClear; // must be clear
        tcflag_t inputSet;
        tcflag_t inputClear;
    } cases[] = {
        {{4800, 8, serialParityNone, serialStopBitsOne, serialFlowNone},
         B4800,
         0,
         CSTOPB | CRTSCTS,
         0,
         IXOFF | INPCK},
        {{9600, 7, serialParityEven, serialStopBitsTwo, serialFlowHardware},
         B9600,
         CSTOPB | CRTSCTS,
         0,
         INPCK,
         IXOFF},
        {{115200, 8, serialParityOdd, serialStopBitsOneAndHalf, serialFlowSoftware},
         B115200,
         CSTOPB,
         CRTSCTS,
         IXOFF | INPCK,
         0},
    };
    // A fresh terminal for each case, so that no flag is left over from the case before.
    for (const auto& c : cases) {
        OpenPort open;
        ASSERT_GE(open.terminal.master, 0);
        PlatformSerialPort* port = open.port;
        ASSERT_NE(port, nullptr);
        ASSERT_EQ(serialConfigure(port, &c.settings), 0);
        termios state;
        // Asked of the master, which on a Linux pseudo-terminal reports the settings made through
        // the slave.
        ASSERT_EQ(tcgetattr(open.terminal.master, &state), 0);
        EXPECT_EQ(cfgetispeed(&state), c.speed) << c.settings.baudRate;
        EXPECT_EQ(serialTerminalBaudRate(open.terminal.master), c.settings.baudRate);
        // A pseudo-terminal keeps eight bits without parity whatever it is asked; the parity
        // check shows in the input flags.
        EXPECT_EQ(state.c_cflag & c.controlSet, c.controlSet);
        EXPECT_EQ(state.c_cflag & c.controlClear, 0u);
        EXPECT_EQ(state.c_iflag & c.inputSet, c.inputSet);
        EXPECT_EQ(state.c_iflag & c.inputClear, 0u);
        // Raw: carriage returns and line feeds arrive as they were sent.
        EXPECT_EQ(state.c_iflag & (ICRNL | IGNCR | INLCR), 0u);
        EXPECT_EQ(state.c_lflag & (ICANON | ECHO), 0u);
    }
}

TEST(SerialPort, SettingsTermiosCannotSayAreRefused) {
    OpenPort open;
    PlatformSerialPort* port = open.port;
    ASSERT_NE(port, nullptr);
    // One off a rate in the table, which shows that the nearest rate is not taken instead.
    const PlatformSerialSettings oddRate{4801, 8, 0, 0, 0};
    const PlatformSerialSettings nineBits{4800, 9, 0, 0, 0};
    EXPECT_EQ(serialConfigure(port, &oddRate), -5);
    EXPECT_EQ(serialConfigure(port, &nineBits), -5);
    // The null port is turned down before the settings are looked at.
    EXPECT_EQ(serialConfigure(nullptr, &oddRate), -5);
}

TEST(SerialPort, BytesArriveInOrderAndAHangUpIsAFailure) {
    OpenPort open;
    PlatformSerialPort* port = open.port;
    ASSERT_NE(port, nullptr);
    const PlatformSerialSettings settings{4800, 8, 0, 0, 0};
    ASSERT_EQ(serialConfigure(port, &settings), 0);
    char nothing;
    EXPECT_EQ(serialRead(port, &nothing, 1), 0); // none sent yet: the wait runs out
    const std::string sent = "$GPGGA,1\r\n$GPGLL,2\r\n";
    ASSERT_EQ(write(open.terminal.master, sent.data(), sent.size()),
              static_cast<ssize_t>(sent.size()));
    std::string received;
    // Smaller than the 20 bytes sent, so the text takes at least three reads, such as 8, 8 and 4,
    // and their order is tested across blocks.
    char block[8];
    for (int tries = 0; tries < 40 && received.size() < sent.size(); ++tries) {
        const int count = serialRead(port, block, sizeof block);
        // Checked before append, which would take a negative count as a huge length.
        ASSERT_GE(count, 0);
        received.append(block, count);
    }
    EXPECT_EQ(received, sent);
    open.terminal.unplug();
    int result = 0;
    // Allows for reads that still time out with 0 before the hang-up shows; the first other answer
    // ends the loop and has to be -1.
    for (int tries = 0; tries < 8 && result == 0; ++tries)
        result = serialRead(port, block, sizeof block);
    EXPECT_EQ(result, -1);
}

} // namespace
