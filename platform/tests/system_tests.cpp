// System services: paths, programs, debug output, time, help, other processes' windows.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <spawn.h>
#include <time.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support.h"

// Exercises the platform's system calls from inside a test process. Paths and ticks are compared
// with what Qt or the C library reports, started programs are watched through what they leave
// behind, and published windows are reached by class name. Environment variables and temporary
// folders are set up before a call whose answer depends on them. The instance test runs two real
// child processes, started by startHelper and reaped by its own loop and by exitOf.
extern char** environ;

using namespace platformtest;

namespace {

std::u16string fromQ(const QString& s) {
    return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()),
                          static_cast<std::size_t>(s.size()));
}

TEST(PlatformSystem, ProgramPathIsTheRunningFile) {
    bringUp();
    char16_t path[4096];
    const int length = systemProgramPath(path, 4096);
    ASSERT_GT(length, 0);
    const QFileInfo self(QString::fromUtf16(path));
    EXPECT_TRUE(self.isAbsolute());
    EXPECT_EQ(self.fileName(), QStringLiteral("platform_tests"));
    // Room for three characters cannot hold this path, and the call must say so with -1, not with
    // a cut-off path.
    EXPECT_EQ(systemProgramPath(path, 3), -1);
}

// Sets an environment variable for the test's lifetime; null unsets it.
class ScopedVariable {
public:
    // The old value is copied into a string because the pointer from getenv may no longer hold
    // after setenv or unsetenv. The name is kept as a pointer, so it must outlive the object; the
    // literals used here do.
    ScopedVariable(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        hadOld_ = old != nullptr;
        if (hadOld_) old_ = old;
        set(value);
    }
    ~ScopedVariable() { set(hadOld_ ? old_.c_str() : nullptr); }
    // Can be called repeatedly: the destructor still goes back to the value found at construction.
    // An empty string sets the variable to empty, which is not the same as unsetting it.
    void set(const char* value) {
        if (value != nullptr) setenv(name_, value, 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    bool hadOld_ = false;
    std::string old_;
};

// The cases fix an order: a non-empty XDG_DOCUMENTS_DIR wins, then the entry in user-dirs.dirs,
// then ~/Documents. They also require that a commented line, a relative path and the longer key
// XDG_DOCUMENTS_DIRS are passed over, that blanks around the equals sign are accepted, that
// escaped quotes are unescaped and that a trailing slash is dropped.
TEST(PlatformSystem, DocumentsFolderFollowsTheEnvironmentAndTheDesktopsUserDirs) {
    bringUp();
    QTemporaryDir root;
    const std::string home = root.filePath(QStringLiteral("home")).toStdString();
    const std::string config = root.filePath(QStringLiteral("config")).toStdString();
    ScopedVariable homeVariable("HOME", home.c_str());
    ScopedVariable documents("XDG_DOCUMENTS_DIR", nullptr);
    ScopedVariable configHome("XDG_CONFIG_HOME", nullptr);
    struct Case {
        const char* documents;   // null: unset
        bool configHome;         // XDG_CONFIG_HOME set; else user-dirs.dirs is in ~/.config
        const char* userDirs;    // its text; null: no such file
        std::u16string expected; // ~ for the home folder
    } cases[] = {
        {"/srv/docs", true, "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", u"/srv/docs"},
        {nullptr, false, nullptr, u"~/Documents"},
        {"", true, nullptr, u"~/Documents"},
        {nullptr, true,
         "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n",
         u"~/Dokumente"},
        {"", false, "# XDG_DOCUMENTS_DIR=\"$HOME/Old\"\n  XDG_DOCUMENTS_DIR = \"/srv/Papiere/\"\n",
         u"/srv/Papiere"},
        {nullptr, true, "XDG_DOCUMENTS_DIR=\"$HOME/Mes \\\"documents\\\"\"\n",
         u"~/Mes \"documents\""},
        {nullptr, true, "XDG_DOCUMENTS_DIR=\"relative/Docs\"\nXDG_DOCUMENTS_DIRS=\"/x\"\n",
         u"~/Documents"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.userDirs != nullptr ? c.userDirs : "no user-dirs.dirs");
        QDir().mkpath(QString::fromStdString(config));
        QDir().mkpath(QString::fromStdString(home + "/.config"));
        const std::string userDirs =
            (c.configHome ? config : home + "/.config") + "/user-dirs.dirs";
        // Both possible places are cleared, so a file written by an earlier case cannot answer for
        // a later one, least of all for a case that expects no file.
        QFile::remove(QString::fromStdString(config + "/user-dirs.dirs"));
        QFile::remove(QString::fromStdString(home + "/.config/user-dirs.dirs"));
        if (c.userDirs != nullptr) {
            // The file object ends with this block, which closes it and puts its text on disk
            // before the folder is asked for.
            QFile file(QString::fromStdString(userDirs));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.userDirs);
        }
        documents.set(c.documents);
        configHome.set(c.configHome ? config.c_str() : nullptr);
        // With home at /tmp/x/home, "~/Dokumente" becomes "/tmp/x/home/Dokumente"; an expectation
        // without the tilde is used as it stands.
        const std::u16string expected =
            c.expected[0] == u'~' ? fromQ(QString::fromStdString(home)) + c.expected.substr(1)
                                  : c.expected;
        char16_t folder[512];
        // The returned length leaves out the terminating null, which the next line relies on to
        // build its string.
        ASSERT_EQ(systemDocumentsFolder(folder, 512), static_cast<int>(expected.size()));
        EXPECT_EQ(std::u16string(folder), expected);
    }
}

TEST(PlatformSystem, StartedProgramRunsWithItsArguments) {
    bringUp();
    QTemporaryDir folder;
    const std::u16string marker = fromQ(folder.filePath(QStringLiteral("started")));
    // With -c, the shell takes the first word after the script as $0 and the next as $1, so "ahoy"
    // is written to the marker file. The list has no program name of its own and ends with a null.
    const char16_t* arguments[] = {u"-c", u"echo \"$0\" > \"$1\"", u"ahoy", marker.c_str(),
                                   nullptr};
    ASSERT_EQ(systemStartProgram(u"/bin/sh", arguments), 0);
    QFile file(QString::fromUtf16(marker.c_str()));
    // Waits up to 500 times 10 ms, about five seconds. The size is checked too, because the shell
    // creates the file for the redirection before echo writes into it.
    for (int i = 0; i < 500 && !(file.exists() && file.size() > 0); ++i) usleep(10000);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("ahoy\n"));
    EXPECT_EQ(systemStartProgram(u"/nonexistent/program", nullptr), -1);
}

// Only ORVIK_DEBUG=1 lets it through; unset, empty or any other value keeps standard error
// quiet.
TEST(PlatformSystem, DebugOutputGoesToStandardErrorAsUtf8OnlyWhenAskedFor) {
    bringUp();
    struct {
        const char* debug; // null: unset
        // The expected text is split after \xb0 because a hex escape takes in every hex digit that
        // follows, and would swallow the 3 and 0 of "30'".
        const char* expected;
    } cases[] = {{"1",
                  "TAVLO_ID_MAPBYPLACE\n12\xc2\xb0"
                  "30'\n"},
                 {nullptr, ""},
                 {"0", ""},
                 {"", ""},
                 {"yes", ""}};
    // The variable changes between passes of one process, so a value remembered from the first
    // pass would fail the later ones.
    for (const auto& c : cases) {
        if (c.debug) setenv("ORVIK_DEBUG", c.debug, 1);
        else unsetenv("ORVIK_DEBUG");
        testing::internal::CaptureStderr();
        systemDebugOutput(u"TAVLO_ID_MAPBYPLACE\n");
        systemDebugOutput(u"12\u00b030'\n");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expected)
            << (c.debug ? c.debug : "(unset)");
    }
    unsetenv("ORVIK_DEBUG");
}

TEST(PlatformSystem, TickCountIsTheMonotonicClockInMilliseconds) {
    const auto nowMs = [] {
        // The seconds are multiplied in 64 bits and the sum is then cut to 32, so this clock wraps
        // at the same point as a 32-bit tick, after about 49.7 days.
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        return static_cast<std::uint32_t>(static_cast<std::uint64_t>(t.tv_sec) * 1000u +
                                          static_cast<std::uint64_t>(t.tv_nsec) / 1000000u);
    };
    const std::uint32_t before = nowMs();
    const std::uint32_t tick = systemTickCount();
    const std::uint32_t after = nowMs();
    // With before 4294967294, tick 1 and after 2, the differences are 3 and 4, and the check
    // holds. A tick taken from before the first reading would give a huge difference and fail.
    EXPECT_LE(tick - before, after - before); // unsigned: also right across the wrap
}

TEST(PlatformSystem, HelpOpensTheFileAtTheTopicsAnchor) {
    bringUp();
    QTemporaryDir folder;
    const QString page = folder.filePath(QStringLiteral("OrvikBE.htm"));
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<html><body><p>Top</p><a name=\"GetMap\"></a><p>Getting a map</p></body></html>");
    file.close();
    const std::u16string path = fromQ(page);
    struct Case {
        const char16_t* topic;
        QString expected;
    } cases[] = {{u"GetMap", page + QStringLiteral("#GetMap")}, {nullptr, page}};
    // The second case has no topic and expects the bare page, so the anchor of the first must not
    // linger.
    for (const Case& c : cases) {
        ASSERT_EQ(helpShow(path.c_str(), c.topic), 0);
        char16_t location[1024];
        ASSERT_GT(helpGetLocation(location, 1024), 0);
        EXPECT_EQ(QString::fromUtf16(location), c.expected);
    }
    EXPECT_EQ(helpShow(u"/nonexistent/OrvikBE.htm", u"GetMap"), -1);
    // The refused page just before does not change this answer; once help is closed there is no
    // location to give.
    EXPECT_EQ(helpClose(), 1);
    EXPECT_EQ(helpGetLocation(nullptr, 0), -1);
}

// The helper inherits this process's environment and stays its child, so the caller has to reap it
// with waitpid. A result of -1 means that nothing was started.
pid_t startHelper() {
    char* argv[] = {const_cast<char*>(PLATFORM_INSTANCE_HELPER), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) return -1;
    return pid;
}

// Waits (bounded) for the process and gives its exit code, -1 when it did not end.
int exitOf(pid_t pid) {
    for (int i = 0; i < 2000; ++i) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        // WNOHANG gives 0 while the process still runs. A process ended by a signal has no exit
        // code and is reported as -2, apart from the -1 for a timeout.
        if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
        usleep(10000);
    }
    // After about 20 seconds the process is killed, and the blocking wait then reaps it so that no
    // zombie stays behind.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

TEST(PlatformSystem, TwoStartedAtOnceEndWithExactlyOneThatCanBeClosedFromOutside) {
    bringUp();
    const char16_t* name = u"PlatformTestInstance";
    ASSERT_EQ(remoteWindowExists(name), 0);
    EXPECT_EQ(remoteWindowPostClose(name), -1);
    const pid_t first = startHelper();
    const pid_t second = startHelper();
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    // One of them finds the other's window and ends with 4; which one is up to the scheduler.
    pid_t loser = -1, winner = -1;
    for (int i = 0; i < 2000 && loser < 0; ++i) {
        int status = 0;
        const pid_t done = waitpid(-1, &status, WNOHANG);
        // Waiting for -1 can also reap a child left by another test; its id matches neither
        // helper, and the loop goes on.
        if (done == first || done == second) {
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 4);
            loser = done;
            winner = done == first ? second : first;
        } else {
            usleep(10000);
        }
    }
    ASSERT_GT(loser, 0);
    EXPECT_EQ(remoteWindowExists(name), 1);
    EXPECT_EQ(remoteWindowBringToFront(name), 0);
    ASSERT_EQ(remoteWindowPostClose(name), 0);
    // The close is only posted, so the winner's exit is awaited before the name is expected to be
    // gone.
    EXPECT_EQ(exitOf(winner), 0);
    EXPECT_EQ(remoteWindowExists(name), 0);
}

TEST(PlatformSystem, PublishedWindowOfThisProcessIsFoundAndClosed) {
    bringUp();
    // Static, because a lambda that serves as a plain function pointer cannot capture a local.
    static int closes = 0;
    PlatformWindowClass c{
        u"PlatformTestLocal",
        [](PlatformWindow* w, unsigned m, PlatformWord a, PlatformWord b) -> PlatformWord {
            if (m == messageClose) {
                ++closes;
                // Answering the close here without the default procedure leaves the window to the
                // explicit windowDestroy below.
                return 0;
            }
            return windowDefaultProcedure(w, m, a, b);
        },
        0, 0, 0};
    windowClassRegister(&c);
    PlatformWindow* w = windowCreate(u"PlatformTestLocal", nullptr, 0, 0, 0, 10, 10, nullptr, 0, 0);
    ASSERT_EQ(windowPublish(w), 0);
    EXPECT_EQ(remoteWindowExists(u"PlatformTestLocal"), 1);
    EXPECT_EQ(remoteWindowPostClose(u"PlatformTestLocal"), 0);
    messagePump();
    EXPECT_EQ(closes, 1);
    windowDestroy(w);
    messagePump();
    EXPECT_EQ(remoteWindowExists(u"PlatformTestLocal"), 0);
}

} // namespace
