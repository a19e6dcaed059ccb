// The end-to-end harness: private homes, virtual displays, xdotool, processes and their waits.
#include "e2e_support.h"

#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace e2e {
namespace {

namespace fs = std::filesystem;

void pause(int milliseconds) { usleep(static_cast<useconds_t>(milliseconds) * 1000); }

// Inside single quotes the shell takes every character literally except the quote itself, so each
// quote closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

// The pixels of a rectangle of the picture; empty when it does not lie inside.
std::vector<std::uint8_t> pixelsOf(const Picture& picture, int left, int top, int right,
                                   int bottom) {
    std::vector<std::uint8_t> out;
    // The right and bottom edges are exclusive, so right may equal the picture's width. Callers
    // take an empty result as "no usable picture", never as a change on the screen.
    if (picture.empty() || left < 0 || top < 0 || right > picture.width ||
        bottom > picture.height || left >= right || top >= bottom)
        return out;
    for (int y = top; y < bottom; ++y)
        out.insert(out.end(), picture.at(left, y),
                   picture.at(left, y) + static_cast<size_t>(right - left) * 3);
    return out;
}

// Gives 0 to 255 for a normal exit and 128 plus the signal for a killed program, so SIGKILL (9)
// becomes 137. Process::running relies on an ended program never giving a negative number here.
int exitStatusOf(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

} // namespace

std::string programDirectory() { return ORVIK_PROGRAM_DIR; }

bool programsPresent(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        if (!fs::exists(programDirectory() + "/" + name)) return false;
    }
    return true;
}

bool toolAvailable(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& content) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// The command's exit status is dropped: a failure shows only as missing output, so callers look
// for the text they expect.
std::string capture(const std::string& command) {
    std::string out;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        // Appending by count rather than as a C string keeps the zero bytes that screenshot's
        // binary pixels contain.
        size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
        pclose(pipe);
    }
    return out;
}

// The condition is asked at least once, even with a bound of 0, and the clock is read only after
// it said no. A condition that itself waits, as in clickUntilChanged, can therefore run past the
// bound.
bool waitUntil(const std::function<bool()>& condition, int boundMilliseconds) {
    const auto end =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMilliseconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        pause(20);
    }
    return true;
}

Home::Home() {
    std::string pattern = (fs::temp_directory_path() / "orvik-e2e-XXXXXX").string();
    // mkdtemp replaces the X's in place with a unique name. On failure root_ stays empty, which
    // the destructor checks before it removes anything.
    if (mkdtemp(pattern.data()) == nullptr) return;
    root_ = pattern;
    fs::create_directories(documents());
    fs::create_directories(config() + "/orvik/ports");
    // The target is never created here, and fs::exists follows links, so the port reads as absent
    // until a program replaces the link.
    fs::create_symlink(root_ + "/no-receiver", portLink());
    fs::create_directories(runtime());
    // The XDG rules want the runtime folder open to its owner alone.
    fs::permissions(runtime(), fs::perms::owner_all);
}

Home::~Home() {
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    if (!root_.empty()) fs::remove_all(root_, ignored);
}

// The process id spreads parallel runs over the display numbers: process 1234 starts at 140 + 34 =
// 174 and tries up to 193. name_ is set only once a server has answered, so an empty name means
// that all the attempts failed.
Display::Display(int width, int height, Manager manager) {
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // Runs in parallel may reach for the same number: a server that dies at once makes way.
    for (int number = 140 + static_cast<int>(getpid() % 400), attempt = 0; attempt < 20;
         ++number, ++attempt) {
        // A socket or lock file marks the number as taken; skipping it still uses up one of the
        // twenty attempts.
        if (fs::exists("/tmp/.X11-unix/X" + std::to_string(number)) ||
            fs::exists("/tmp/.X" + std::to_string(number) + "-lock"))
            continue;
        const std::string display = ":" + std::to_string(number);
        server_ = fork();
        if (server_ == 0) {
            const int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 1);
            dup2(devnull, 2);
            // Without -noreset the server resets whenever its last client leaves, and drops a
            // client that is still in its handshake then: the harness's short-lived xdotool
            // calls leave it so between every two polls.
            execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", screen.c_str(), "-dpi", "96",
                   "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            // Reached only when execlp failed. _exit skips the exit handlers and buffered output
            // that the child copied from the test process, which exit would run a second time.
            _exit(127);
        }
        // The wait ends either way, when the server answers or when it has died. Setting server_
        // to -1 tells the two apart, and keeps a process id that was already collected from being
        // signalled later.
        const bool answered = waitUntil([&] {
            if (waitpid(server_, nullptr, WNOHANG) == server_) {
                server_ = -1;
                return true;
            }
            return std::system(
                       ("DISPLAY=" + display + " xdotool getdisplaygeometry >/dev/null 2>&1")
                           .c_str()) == 0;
        });
        if (answered && server_ > 0) {
            name_ = display;
            if (manager == Manager::openbox) startManager();
            return;
        }
        // Still alive but silent after the whole bound: it is killed and collected before the next
        // number is tried.
        if (server_ > 0) {
            kill(server_, SIGKILL);
            waitpid(server_, nullptr, 0);
            server_ = -1;
        }
    }
}

// The manager is up once it has announced itself on the root window.
bool Display::startManager() {
    manager_ = fork();
    if (manager_ == 0) {
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        dup2(devnull, 2);
        setenv("DISPLAY", name_.c_str(), 1);
        execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
        _exit(127);
    }
    if (manager_ < 0) return false;
    // As with the server, a manager that died ends the wait early and leaves manager_ at -1, which
    // managed() then reports as false.
    const bool up = waitUntil([&] {
        if (waitpid(manager_, nullptr, WNOHANG) == manager_) {
            manager_ = -1;
            return true;
        }
        return capture("DISPLAY=" + name_ + " xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null")
                   .find("window id") != std::string::npos;
    });
    return up && manager_ > 0;
}

bool Display::windowGeometry(const std::string& title, int* x, int* y, int* width, int* height) {
    const std::string id = xdotool("search --onlyvisible --name " + quoted(title));
    // The search prints one window id a line; with several matches the first is used.
    const std::string first = id.substr(0, id.find('\n'));
    if (first.empty()) return false;
    // "Position: X,Y (screen: 0)" and "Geometry: WxH"
    const std::string text = xdotool("getwindowgeometry " + first);
    return std::sscanf(text.c_str() + text.find("Position:"), "Position: %d,%d", x, y) == 2 &&
           std::sscanf(text.c_str() + text.find("Geometry:"), "Geometry: %dx%d", width, height) ==
               2;
}

void Display::wheel(int x, int y, int notches) {
    movePointer(x, y);
    // X reports the wheel as buttons: 4 is one notch up, 5 one notch down. So -3 notches are three
    // clicks of button 5, and 0 only moves the pointer.
    const int button = notches > 0 ? 4 : 5;
    for (int n = notches > 0 ? notches : -notches; n > 0; --n)
        xdotool("click " + std::to_string(button));
}

bool Display::drag(int button, int x0, int y0, int x1, int y1) {
    if (!movePointer(x0, y0)) return false;
    xdotool("mousedown " + std::to_string(button));
    constexpr int steps = 8;
    // Multiplying before dividing makes the last step land exactly on the end point: from 100 to
    // 130 the steps begin 103, 107, 111 and end at 130. A step that fails is passed over, so the
    // button is still released.
    for (int i = 1; i <= steps; ++i)
        movePointer(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
    xdotool("mouseup " + std::to_string(button));
    return true;
}

Display::~Display() {
    // The manager goes first because it is a client of the server. The checks for a positive id
    // matter, since kill with -1 would signal every process the user may signal.
    if (manager_ > 0) {
        kill(manager_, SIGTERM);
        waitpid(manager_, nullptr, 0);
    }
    if (server_ > 0) {
        kill(server_, SIGTERM);
        waitpid(server_, nullptr, 0);
    }
}

// The arguments reach the shell as they are, so callers must quote any free text in them. Errors
// are discarded, and a failed call looks like an empty answer.
std::string Display::xdotool(const std::string& arguments) {
    return capture("DISPLAY=" + name_ + " xdotool " + arguments + " 2>/dev/null");
}

// A bound, not a timing: a loaded two-processor machine can take seconds to start Qt.
constexpr int windowBound = 60000;

// xdotool reads the title as a regular expression that may match anywhere in a window's name;
// anchor it, as in ^Help$, to exclude longer titles.
bool Display::waitForWindow(const std::string& title) {
    return waitUntil(
        [&] { return !xdotool("search --onlyvisible --name " + quoted(title)).empty(); },
        windowBound);
}

bool Display::waitForNoWindow(const std::string& title) {
    return waitUntil(
        [&] { return xdotool("search --onlyvisible --name " + quoted(title)).empty(); },
        windowBound);
}

void Display::key(const std::string& keys) { xdotool("key --delay 60 " + keys); }

void Display::type(const std::string& text) { xdotool("type --delay 20 " + quoted(text)); }

bool Display::movePointer(int x, int y) {
    // The closing newline makes the match exact: without it a wanted Y=20 would also accept Y=200.
    const std::string at = "X=" + std::to_string(x) + "\nY=" + std::to_string(y) + "\n";
    xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y));
    return waitUntil([&] { return xdotool("getmouselocation --shell").find(at) == 0; }, 10000);
}

void Display::click(int x, int y, int button) {
    // No window manager here: the pointer must be over a window before it types or clicks.
    movePointer(x, y);
    xdotool("click " + std::to_string(button));
}

// An empty screenshot never counts as still, even when two in a row are empty. Each new picture
// becomes the one to compare with, so a moving screen keeps the wait going.
Picture Display::stillScreen() {
    Picture last = screenshot();
    Picture now;
    const bool still = waitUntil(
        [&] {
            now = screenshot();
            const bool same = !now.empty() && now.rgb == last.rgb;
            last = now;
            return same;
        },
        windowBound);
    return still ? last : Picture{};
}

bool Display::clickUntilChanged(int x, int y, int left, int top, int right, int bottom,
                                int button) {
    // A window still painting (a map decoding on a slow build) would count as the click's
    // effect: compare against the screen once it has come to rest.
    const std::vector<std::uint8_t> before = pixelsOf(stillScreen(), left, top, right, bottom);
    if (before.empty()) return false;
    const auto changed = [&] {
        const std::vector<std::uint8_t> now = pixelsOf(screenshot(), left, top, right, bottom);
        return !now.empty() && now != before;
    };
    // Each round clicks once and then watches for ten seconds, which makes about six clicks within
    // the bound. All rounds compare with the same pixels from before the first click.
    return waitUntil(
        [&] {
            click(x, y, button);
            return waitUntil(changed, 10000);
        },
        windowBound);
}

bool Display::chooseFromMenu(int menuX, int menuY, int itemX, int itemY, int menuButton) {
    // A patch of 20 by 10 pixels around the item stands for the menu: an item at (50, 275) is
    // watched from 40 to 60 across and 270 to 280 down.
    const int left = itemX - 10, top = itemY - 5, right = itemX + 10, bottom = itemY + 5;
    // What changed near the item after the menu's click may have been the view itself (a
    // picture arriving from its decoder) and not the menu: when the item's click then changes
    // nothing, the menu was never open, so it is opened again.
    return waitUntil(
        [&] {
            if (!clickUntilChanged(menuX, menuY, left, top, right, bottom, menuButton))
                return false;
            // The patch with the menu open, once it has finished painting, is the new state to
            // compare with; the item's click must change it, normally by closing the menu.
            const std::vector<std::uint8_t> open =
                pixelsOf(stillScreen(), left, top, right, bottom);
            if (open.empty()) return false;
            click(itemX, itemY);
            return waitUntil(
                [&] {
                    const std::vector<std::uint8_t> now =
                        pixelsOf(screenshot(), left, top, right, bottom);
                    return !now.empty() && now != open;
                },
                10000);
        },
        windowBound);
}

Picture Display::screenshot(const std::string& savedAs) {
    Picture picture;
    const std::string ppm =
        capture("DISPLAY=" + name_ + " import -window root -depth 8 ppm:- 2>/dev/null");
    // This is a second capture, so the saved file can show a slightly later moment than the
    // returned pixels.
    if (!savedAs.empty())
        std::system(("DISPLAY=" + name_ + " import -window root " + quoted(savedAs)).c_str());
    // P6 width height 255 then the pixels.
    size_t at = 0;
    auto token = [&]() {
        while (at < ppm.size() && std::isspace(static_cast<unsigned char>(ppm[at]))) ++at;
        const size_t start = at;
        while (at < ppm.size() && !std::isspace(static_cast<unsigned char>(ppm[at]))) ++at;
        return ppm.substr(start, at - start);
    };
    if (token() != "P6") return picture;
    picture.width = std::atoi(token().c_str());
    picture.height = std::atoi(token().c_str());
    if (token() != "255") return picture;
    // Exactly one whitespace byte separates the header from the pixels. Skipping more, as token
    // does, would swallow a first pixel byte that happens to equal a space or a newline.
    ++at;
    // Three bytes a pixel: 640 by 480 needs 921600. Output cut short gives an empty picture rather
    // than a partial one.
    const size_t bytes = static_cast<size_t>(picture.width) * picture.height * 3;
    if (ppm.size() < at + bytes) return Picture{};
    picture.rgb.assign(ppm.begin() + static_cast<std::ptrdiff_t>(at),
                       ppm.begin() + static_cast<std::ptrdiff_t>(at + bytes));
    return picture;
}

Process::Process(const std::string& program, const std::vector<std::string>& arguments,
                 const Home& home, const Display* display,
                 const std::vector<std::pair<std::string, std::string>>& environment) {
    pid_ = fork();
    // The parent returns at once, without knowing whether the program could be started; a failed
    // execv shows only later, as exit status 127.
    if (pid_ != 0) return;
    // The caller's variables are set first, so the home and display settings below win when a name
    // occurs in both.
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    setenv("HOME", home.root().c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", home.documents().c_str(), 1);
    setenv("XDG_CONFIG_HOME", home.config().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", home.runtime().c_str(), 1);
    setenv("XDG_STATE_HOME", home.state().c_str(), 1);
    if (display != nullptr) {
        setenv("DISPLAY", display->name().c_str(), 1);
        unsetenv("QT_QPA_PLATFORM");
    } else {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    const std::string log = home.root() + "/program.log";
    // Appending lets several programs run in the same home share one log without erasing each
    // other's output.
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (out >= 0) {
        dup2(out, 1);
        dup2(out, 2);
    }
    // The pointers borrow from program and arguments, which outlive the execv call. The list must
    // end in a null pointer.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
}

Process::~Process() {
    // running() also collects a program that has already ended, so only a live process is killed.
    // A test that wants an orderly exit must wait for it before this object goes.
    if (running()) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

bool Process::running() {
    // waitpid gives the status of an ended child only once, so it is kept in status_. After that
    // the process id may belong to another program and is neither asked about nor signalled again.
    if (pid_ <= 0 || status_ >= 0) return false;
    int status = 0;
    const pid_t got = waitpid(pid_, &status, WNOHANG);
    if (got == pid_) {
        status_ = exitStatusOf(status);
        return false;
    }
    return got == 0;
}

int Process::wait(int boundMilliseconds) {
    // The bound counts the 20 ms pauses, not the clock: 5000 allows 250 of them, and on a busy
    // machine that takes longer.
    for (int waited = 0; running(); waited += 20) {
        if (waited >= boundMilliseconds) return -1;
        pause(20);
    }
    return status_;
}

void Process::terminate() {
    if (running()) kill(pid_, SIGTERM);
}

bool answersPing(const Home& home) {
    const std::string path = home.runtime() + "/platform-window-Orvik%20BE";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path is a small fixed array that must also hold the closing zero, hence >= and not >.
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool ok = false;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        write(fd, "ping\n", 5) == 5) {
        pollfd wanted{fd, POLLIN, 0};
        char answer[8] = {};
        // Connecting proves little, as the kernel can complete it before the program accepts. Only
        // the reply within five seconds shows that something is serving the socket.
        ok = poll(&wanted, 1, 5000) == 1 && read(fd, answer, 3) == 3 &&
             std::memcmp(answer, "ok\n", 3) == 0;
    }
    close(fd);
    return ok;
}

bool waitUntilRunning(Process& program, const Home& home) {
    // The wait also ends when the program exits, so the second running() separates an early exit
    // from an answer.
    return waitUntil([&] { return !program.running() || answersPing(home); }) && program.running();
}

int runToEnd(const std::string& program, const std::vector<std::string>& arguments,
             const Home& home, const Display* display, int boundMilliseconds) {
    // When the bound passes, the result is -1 and the destructor kills the program on return, so
    // nothing is left running.
    Process process(program, arguments, home, display);
    return process.wait(boundMilliseconds);
}

int quitWithCtrlQ(Display& display, Process& process, int boundMilliseconds) {
    constexpr int patience = 5000;
    // The bound is spent in rounds of five seconds, so the default 30000 gives six tries.
    for (int waited = 0; waited < boundMilliseconds; waited += patience) {
        display.movePointer(320, 240);
        // No window manager gives the focus back once a dialog has gone: the harness does.
        display.xdotool("search --onlyvisible --name '^Orvik BE$' windowfocus");
        display.key("ctrl+q");
        const int status = process.wait(patience);
        // Another round follows only when the wait ran out and the program is still alive.
        if (status != -1 || !process.running()) return status;
    }
    return -1;
}

} // namespace e2e
