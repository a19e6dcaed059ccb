// Running the real orvik as a user would: a private documents, configuration and runtime
// folder, a virtual display where one is wanted, xdotool for the keys and the pointer, and
// screenshots read back as pixels.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace e2e {

std::string programDirectory();
bool programsPresent(const std::vector<std::string>& names);
bool toolAvailable(const std::string& name);
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& content);

// Runs a command line through the shell and gives its standard output.
std::string capture(const std::string& command);

// Asks the condition again every few milliseconds until it holds; false when it still did not
// after the bound, which only keeps a broken run from hanging.
bool waitUntil(const std::function<bool()>& condition, int boundMilliseconds = 30000);

// A screenshot as RGB pixels.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
    bool empty() const { return rgb.empty(); }
    const std::uint8_t* at(int x, int y) const {
        return &rgb[(static_cast<size_t>(y) * width + x) * 3];
    }
};

// A private home for one run: documents, configuration and runtime. Its port COM1: is a link
// to nothing, so that no run opens the machine's own first serial port.
class Home {
public:
    Home();
    ~Home();
    const std::string& root() const { return root_; }
    std::string documents() const { return root_ + "/documents"; }
    std::string config() const { return root_ + "/config"; }
    std::string runtime() const { return root_ + "/runtime"; }
    std::string state() const { return root_ + "/state"; }
    std::string log() const { return state() + "/orvik/orvik.log"; }
    std::string profile() const { return documents() + "/orvik.txt"; }
    std::string portLink(int port = 1) const {
        return config() + "/orvik/ports/com" + std::to_string(port);
    }

private:
    std::string root_;
};

// A virtual display of its own; the display name is empty when Xvfb could not be started.
// With a window manager, openbox runs on it and frames the windows as on a desktop.
class Display {
public:
    enum class Manager { none, openbox };
    Display(int width = 640, int height = 480, Manager manager = Manager::none);
    ~Display();
    const std::string& name() const { return name_; }
    // False when a window manager was asked for and did not come up.
    bool managed() const { return manager_ > 0; }
    // The geometry xdotool reports for the top-level window titled so (its client area, the
    // frame left out); false when there is none.
    bool windowGeometry(const std::string& title, int* x, int* y, int* width, int* height);
    // Moves the pointer there and turns the wheel by whole notches (positive away from the
    // user, zooming in).
    void wheel(int x, int y, int notches);
    // Presses the button at the first point, moves to the second in steps and releases there.
    bool drag(int button, int x0, int y0, int x1, int y1);
    // Waits (bounded, to keep a broken run from hanging) until a window titled so exists.
    bool waitForWindow(const std::string& title);
    // Waits the same way until no visible window is titled so.
    bool waitForNoWindow(const std::string& title);
    void key(const std::string& keys);
    void type(const std::string& text);
    // Moves the pointer and waits until the server has it there.
    bool movePointer(int x, int y);
    // button: 1 the left, 3 the right.
    void click(int x, int y, int button = 1);
    // Clicks until the pixels of the rectangle change (a menu opens, a view redraws): a click
    // that reaches a window still settling is lost. False when they never changed.
    bool clickUntilChanged(int x, int y, int left, int top, int right, int bottom, int button = 1);
    // Opens the pop-up menu at the first point and chooses the item at the second: the menu's
    // click is repeated until the item's surroundings change (the menu opens), and the whole
    // choice again when the item's click changes nothing (the menu was not open after all).
    // menuButton opens the menu; the item is chosen with the left button.
    bool chooseFromMenu(int menuX, int menuY, int itemX, int itemY, int menuButton = 1);
    Picture screenshot(const std::string& savedAs = std::string());
    // The screen once two screenshots in a row agree; empty when it never comes to rest.
    Picture stillScreen();
    std::string xdotool(const std::string& arguments);

private:
    bool startManager();
    std::string name_;
    pid_t server_ = -1;
    pid_t manager_ = -1;
};

// One orvik (or other program) process.
class Process {
public:
    // QT_QPA_PLATFORM=offscreen when display is null.
    Process(const std::string& program, const std::vector<std::string>& arguments, const Home& home,
            const Display* display,
            const std::vector<std::pair<std::string, std::string>>& environment = {});
    ~Process();
    pid_t pid() const { return pid_; }
    // Waits until the process ended, within a bound that only keeps a broken run from hanging;
    // its exit status, 128 + the signal, or -1 when it still runs.
    int wait(int boundMilliseconds = 30000);
    bool running();
    void terminate();

private:
    pid_t pid_ = -1;
    int status_ = -1;
};

// True once orvik's window answers a ping over its local socket: its message loop runs, so
// the profile has been restored.
bool answersPing(const Home& home);
// Waits until the program answers a ping; false when it ended or never answered.
bool waitUntilRunning(Process& program, const Home& home);

int runToEnd(const std::string& program, const std::vector<std::string>& arguments,
             const Home& home, const Display* display, int boundMilliseconds = 30000);

// Ctrl+Q with the pointer over the main window, pressed again while the program runs on: a key
// that reaches a window still settling on a loaded machine is lost, and a program that quit is
// not asked twice. The program's status, or -1 when it still runs after the bound.
int quitWithCtrlQ(Display& display, Process& process, int boundMilliseconds = 30000);

} // namespace e2e
