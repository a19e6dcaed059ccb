// Replacing a file through a fixed temporary name beside it, a rename and a directory sync.
#include "atomic_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "kalmo/base.h"

namespace felmar {
namespace {

std::string directoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The rename is only durable once the directory entry itself reached the disk.
void syncDirectory(const std::string& directory) {
    const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// Where a chain of symbolic links ends. A profile kept among linked dotfiles is replaced where
// it lives, and its links stay links. A path that is no link, or does not exist, is its own end.
bool resolveLinks(const std::string& path, std::string* end) {
    std::string current = path;
    // The kernel's own bound on links followed in one lookup.
    for (int level = 0; level < 40; ++level) {
        struct stat info {};
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            *end = current;
            return true;
        }
        char link[PATH_MAX];
        const ssize_t length = readlink(current.c_str(), link, sizeof link);
        if (length < 0) return false;
        if (static_cast<size_t>(length) == sizeof link) {
            errno = ENAMETOOLONG;
            return false;
        }
        const std::string next(link, static_cast<size_t>(length));
        current = !next.empty() && next.front() == '/' ? next : directoryOf(current) + "/" + next;
    }
    errno = ELOOP;
    return false;
}

// Cleaning up after a failure must not lose why it failed.
int failWith(int status, int cause, const std::string& temporary) {
    unlink(temporary.c_str());
    errno = cause;
    return status;
}

} // namespace

int replaceFile(const char* path, ContentWriter writer, void* context) {
    if (path == nullptr || *path == '\0' || writer == nullptr) {
        errno = EINVAL;
        return kalmoInvalid;
    }
    std::string target;
    if (!resolveLinks(path, &target)) return kalmoInvalid;
    // One fixed name beside the target: a file left there by a save that broke off is
    // replaced by the next save instead of piling up.
    const std::string temporary = target + ".new";
    unlink(temporary.c_str());
    const int fd =
        open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return kalmoInvalid;
    // A replacement keeps the permissions of the file it replaces.
    struct stat old {};
    if (stat(target.c_str(), &old) == 0) fchmod(fd, old.st_mode & 07777);

    std::FILE* file = fdopen(fd, "w");
    if (file == nullptr) {
        const int cause = errno;
        close(fd);
        return failWith(kalmoInvalid, cause, temporary);
    }
    errno = 0;
    int status = writer(file, context);
    int cause = errno;
    if (std::fflush(file) != 0 || std::ferror(file)) {
        if (status == kalmoOk) {
            status = kalmoInvalid;
            cause = errno;
        }
    }
    if (status == kalmoOk && fsync(fileno(file)) != 0) {
        status = kalmoInvalid;
        cause = errno;
    }
    if (std::fclose(file) != 0 && status == kalmoOk) {
        status = kalmoInvalid;
        cause = errno;
    }
    if (status == kalmoOk && rename(temporary.c_str(), target.c_str()) != 0) {
        status = kalmoInvalid;
        cause = errno;
    }
    if (status != kalmoOk) return failWith(status, cause, temporary);
    syncDirectory(directoryOf(target));
    return kalmoOk;
}

} // namespace felmar
