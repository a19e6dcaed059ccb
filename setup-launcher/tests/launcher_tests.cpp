// orvik-setup's command line, its start of orvik beside itself, and its close request.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "launcher.h"

namespace {

namespace fs = std::filesystem;

// Tests the launcher from two sides: as a real child process through runProgram, judged by its
// exit status, and by direct calls to postClose against a socket that a test thread serves. Each
// test gets its own temporary Folder, which holds either a copy of the launcher or the runtime
// folder for sockets, and which is removed with its contents at the end of the test. The folder's
// path must stay in use no longer than the object.
class Folder {
public:
    Folder() {
        // mkdtemp writes the chosen name over the six X in place, so it needs a string that can be
        // changed. If it fails, the path is empty and setting permissions throws, which stops the
        // test there.
        std::string pattern = (fs::temp_directory_path() / "orvik-setup-XXXXXX").string();
        path_ = mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
        fs::permissions(path_, fs::perms::owner_all);
    }
    ~Folder() {
        // The error code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Runs a program with arguments and the environment given on top of ours; its exit status.
int runProgram(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment = {}) {
    const pid_t pid = fork();
    if (pid == 0) {
        // putenv keeps the pointer it is given, hence the copy. This happens in the child, so the
        // test's own environment stays as it was.
        for (const std::string& entry : environment) putenv(strdup(entry.c_str()));
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached when execv fails. _exit skips the exit handlers and buffers inherited from the
        // test process, and 127 differs from the launcher's own 0 and 254.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct CommandLine {
    const char* label;
    std::vector<std::string> arguments;
    int status;
};

// googletest finds this by the argument's type and prints the label in place of the raw bytes.
void PrintTo(const CommandLine& c, std::ostream* out) { *out << c.label; }

class LauncherCommandLine : public ::testing::TestWithParam<CommandLine> {};

// The real program, with a runtime folder where nobody has published a window.
TEST_P(LauncherCommandLine, IsComparedWhole) {
    Folder runtime;
    const CommandLine& c = GetParam();
    EXPECT_EQ(runProgram(SETUP_PROGRAM, c.arguments, {"XDG_RUNTIME_DIR=" + runtime.path()}),
              c.status);
}

// An exit status keeps the low eight bits, so the launcher's -2 shows as 254. A plain "install" is
// left to the tests below, as it needs a program to start.
INSTANTIATE_TEST_SUITE_P(
    Cases, LauncherCommandLine,
    ::testing::Values(CommandLine{"none", {}, 254}, CommandLine{"capital", {"Install"}, 254},
                      CommandLine{"trailingBlank", {"install "}, 254},
                      CommandLine{"twoWords", {"install", "now"}, 254},
                      CommandLine{"other", {"remove"}, 254},
                      CommandLine{"uninstallWithNoneRunning", {"uninstall"}, 0}),
    [](const ::testing::TestParamInfo<CommandLine>& info) {
        return std::string(info.param.label);
    });

// A copy of the launcher beside a stand-in orvik that leaves a mark and its arguments.
TEST(LauncherInstall, StartsTheOrvikBesideItself) {
    Folder folder;
    const std::string launcher = folder.path() + "/orvik-setup";
    // The launcher looks beside its own resolved path, so it must be a real copy; a link would
    // lead back to the build folder.
    fs::copy_file(SETUP_PROGRAM, launcher);
    const std::string mark = folder.path() + "/started";
    {
        // The script writes to a .tmp file and then renames it, so the mark appears with its line
        // complete. The block closes the stream before the script is run, as a file still open for
        // writing cannot be executed.
        std::ofstream script(folder.path() + "/orvik");
        script << "#!/bin/sh\necho \"$0 $#\" > " << mark << ".tmp && mv " << mark << ".tmp " << mark
               << "\n";
    }
    fs::permissions(folder.path() + "/orvik", fs::perms::owner_all);
    ASSERT_EQ(runProgram(launcher, {"install"}), 0);
    // The launcher does not wait for orvik; the mark shows it ran, whenever that was.
    for (int i = 0; i < 500 && !fs::exists(mark); ++i) usleep(10000);
    std::ifstream in(mark);
    std::string line;
    std::getline(in, line);
    // $0 is the full path that was started, and $# is 0 because the launcher passes no arguments
    // on.
    EXPECT_EQ(line, folder.path() + "/orvik 0");
}

TEST(LauncherInstall, FailsWithoutAnOrvikBesideIt) {
    Folder folder;
    const std::string launcher = folder.path() + "/orvik-setup";
    fs::copy_file(SETUP_PROGRAM, launcher);
    EXPECT_EQ(runProgram(launcher, {"install"}), 254);
}

TEST(LauncherUninstall, AsksThePublishedWindowToClose) {
    Folder runtime;
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    const std::string path = orvik_setup::publishedSocketPath("Orvik BE");
    // The blank in the class name is byte 0x20 and becomes %20.
    EXPECT_EQ(path, runtime.path() + "/platform-window-Orvik%20BE");

    const int server = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Listening before postClose is called lets its connect succeed even if the thread has not
    // reached accept yet.
    ASSERT_EQ(listen(server, 1), 0);
    std::string received;
    std::thread window([&] {
        const int client = accept(server, nullptr, nullptr);
        char buffer[64] = {};
        const ssize_t got = read(client, buffer, sizeof buffer - 1);
        if (got > 0) received.assign(buffer, static_cast<size_t>(got));
        write(client, "ok\n", 3);
        close(client);
    });
    EXPECT_TRUE(orvik_setup::postClose("Orvik BE"));
    // The join orders the thread's write to received before the check below reads it.
    window.join();
    close(server);
    EXPECT_EQ(received, "close\n");
    unsetenv("XDG_RUNTIME_DIR");
}

TEST(LauncherUninstall, FindsNobodyWhenNothingIsPublished) {
    Folder runtime;
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    // No socket file exists in the fresh folder, so connect fails and the answer is false.
    EXPECT_FALSE(orvik_setup::postClose("Orvik BE"));
    unsetenv("XDG_RUNTIME_DIR");
}

} // namespace
