// Paths, starting programs, debug output and the tick count.
#include <QString>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "internal.h"
#include "platform/system.h"
#include "platform/tick_count.h"

// Offers process-level services on Linux: the running executable's path, a documents folder,
// launching programs, debug text and a millisecond clock. The two path functions build a QString,
// refuse one that does not fit the caller's buffer with -1, and leave the copying to copyOut. The
// documents lookup moves on to its next source only while it has no answer, with two local helpers
// reading the desktop's settings file. A launched program inherits this process's environment
// through environ.
extern char** environ;

using namespace platform;

PLATFORM_API int systemProgramPath(char16_t* buffer, int capacity) {
    char path[PATH_MAX + 1];
    const ssize_t n = readlink("/proc/self/exe", path, PATH_MAX);
    if (n <= 0) return -1;
    // readlink writes no terminator. The array holds one byte more than readlink may fill, so this
    // index stays inside it even at full length.
    path[n] = 0;
    const QString text = QString::fromUtf8(path, static_cast<int>(n));
    // The size leaves out the terminator, so a path of 10 units needs a capacity of at least 11.
    if (text.size() >= capacity) return -1;
    return copyOut(text, buffer, capacity);
}

namespace {

constexpr char documentsVariable[] = "XDG_DOCUMENTS_DIR";

// The value of one line XDG_DOCUMENTS_DIR="..." of user-dirs.dirs, "$HOME" expanded; empty
// when the line sets something else or is not of that shape.
QString documentsLineValue(const std::string& line, const QString& home) {
    std::size_t at = line.find_first_not_of(" \t");
    const std::string key = documentsVariable;
    // A longer name that merely starts with the key passes here but fails below, where only blanks
    // may stand before the equals sign.
    if (at == std::string::npos || line.compare(at, key.size(), key) != 0) return {};
    at = line.find_first_not_of(" \t", at + key.size());
    if (at == std::string::npos || line[at] != '=') return {};
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || line[at] != '"') return {};
    std::string value;
    bool closed = false;
    for (++at; at < line.size(); ++at) {
        if (line[at] == '"') {
            closed = true;
            break;
        }
        // A backslash makes the next character literal, so an escaped quote does not end the value
        // and the backslash itself is dropped.
        if (line[at] == '\\' && at + 1 < line.size()) ++at;
        value += line[at];
    }
    if (!closed) return {};
    QString folder;
    // The mark counts only as a whole path component. With home "/home/u", "$HOME/Docs" becomes
    // "/home/u/Docs", while "$HOMEX/Docs" is neither this nor absolute and gives an empty result.
    const std::string homeMark = "$HOME";
    if (value.compare(0, homeMark.size(), homeMark) == 0 &&
        (value.size() == homeMark.size() || value[homeMark.size()] == '/')) {
        if (home.isEmpty()) return {};
        folder = home + QString::fromUtf8(value.substr(homeMark.size()));
    } else if (!value.empty() && value[0] == '/') {
        folder = QString::fromUtf8(value);
    } else {
        return {};
    }
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);
    return folder;
}

// The documents folder the desktop's user-dirs.dirs names, empty when it names none.
QString documentsFromUserDirs(const QString& home) {
    std::string file;
    // A relative or empty XDG_CONFIG_HOME is ignored in favour of .config under the home folder.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config == '/')
        file = std::string(config) + "/user-dirs.dirs";
    else if (!home.isEmpty()) file = home.toStdString() + "/.config/user-dirs.dirs";
    else return {};
    // If the file cannot be opened, getline fails at once and the result stays empty.
    std::ifstream in(file);
    QString folder;
    // The last line that sets it wins, as in a shell that sources the file.
    for (std::string line; std::getline(in, line);)
        if (QString value = documentsLineValue(line, home); !value.isEmpty()) folder = value;
    return folder;
}

} // namespace

PLATFORM_API int systemDocumentsFolder(char16_t* buffer, int capacity) {
    const char* homeVariable = std::getenv("HOME");
    const QString home = homeVariable != nullptr ? QString::fromUtf8(homeVariable) : QString();
    QString folder;
    // A variable that is set but empty counts as unset, because the later sources test the folder
    // and not the variable.
    if (const char* documents = std::getenv(documentsVariable); documents != nullptr)
        folder = QString::fromUtf8(documents);
    if (folder.isEmpty()) folder = documentsFromUserDirs(home);
    if (folder.isEmpty() && !home.isEmpty()) folder = home + QStringLiteral("/Documents");
    if (folder.isEmpty() || folder.size() >= capacity) return -1;
    return copyOut(folder, buffer, capacity);
}

PLATFORM_API int systemStartProgram(const char16_t* path, const char16_t* const* arguments) {
    if (path == nullptr || *path == 0) return -1;
    std::vector<QByteArray> texts;
    texts.push_back(toQString(path).toUtf8());
    for (int i = 0; arguments != nullptr && arguments[i] != nullptr; ++i)
        texts.push_back(toQString(arguments[i]).toUtf8());
    std::vector<char*> argv;
    // argv borrows the bytes held in texts, so texts must stay alive and unchanged until
    // posix_spawn returns.
    for (QByteArray& t : texts) argv.push_back(t.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    // Nobody waits for the program, so a detached reaper keeps it from lingering as a zombie.
    std::thread([child] {
        // The wait is repeated when a signal interrupts it; the exit status is discarded.
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    }).detach();
    return 0;
}

// Debug output is for the developer who asks for it; a user's terminal stays quiet.
PLATFORM_API void systemDebugOutput(const char16_t* text) {
    const char* wanted = std::getenv("ORVIK_DEBUG");
    if (text == nullptr || wanted == nullptr || std::strcmp(wanted, "1") != 0) return;
    const QByteArray utf8 = toQString(text).toUtf8();
    std::fwrite(utf8.constData(), 1, static_cast<std::size_t>(utf8.size()), stderr);
    std::fflush(stderr);
}

PLATFORM_API std::uint32_t systemTickCount() { return monotonicTickCount(); }
