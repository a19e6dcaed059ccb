// Paths, starting programs, debug output and the tick count.
#include <QString>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <vector>

#include "internal.h"
#include "platform/system.h"

extern char** environ;

using namespace platform;

PLATFORM_API int systemProgramPath(char16_t* buffer, int capacity) {
    char path[PATH_MAX + 1];
    const ssize_t n = readlink("/proc/self/exe", path, PATH_MAX);
    if (n <= 0) return -1;
    path[n] = 0;
    const QString text = QString::fromUtf8(path, static_cast<int>(n));
    if (text.size() >= capacity) return -1;
    return copyOut(text, buffer, capacity);
}

PLATFORM_API int systemDocumentsFolder(char16_t* buffer, int capacity) {
    QString folder;
    if (const char* documents = std::getenv("XDG_DOCUMENTS_DIR");
        documents != nullptr && *documents)
        folder = QString::fromUtf8(documents);
    else if (const char* home = std::getenv("HOME"); home != nullptr && *home)
        folder = QString::fromUtf8(home) + QStringLiteral("/Documents");
    else return -1;
    if (folder.size() >= capacity) return -1;
    return copyOut(folder, buffer, capacity);
}

PLATFORM_API int systemStartProgram(const char16_t* path, const char16_t* const* arguments) {
    if (path == nullptr || *path == 0) return -1;
    std::vector<QByteArray> texts;
    texts.push_back(toQString(path).toUtf8());
    for (int i = 0; arguments != nullptr && arguments[i] != nullptr; ++i)
        texts.push_back(toQString(arguments[i]).toUtf8());
    std::vector<char*> argv;
    for (QByteArray& t : texts) argv.push_back(t.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    // Nobody waits for the program, so a detached reaper keeps it from lingering as a zombie.
    std::thread([child] {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    }).detach();
    return 0;
}

PLATFORM_API void systemDebugOutput(const char16_t* text) {
    if (text == nullptr) return;
    const QByteArray utf8 = toQString(text).toUtf8();
    std::fwrite(utf8.constData(), 1, static_cast<std::size_t>(utf8.size()), stderr);
    std::fflush(stderr);
}

PLATFORM_API std::uint32_t systemTickCount() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::uint64_t ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                             static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);
}
