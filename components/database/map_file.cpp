// Resolving a map's source into the file of its picture.
#include "database/map_file.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "kalmo.h"

namespace database {
namespace {

struct UrlHolder {
    ParsedURL* url;
    ~UrlHolder() { deleteParsedURL(url); }
};

// A path whose first segment is "." or ".." is relative to the profile's directory.
bool isRelative(const char* path) {
    // A path such as "/./a.png" or "/../a.png" passes, while "/.maps/a.png" does not, because the
    // dots must fill the whole first segment.
    if (path[0] != '/' || path[1] != '.') return false;
    const char* rest = path[2] == '.' ? path + 3 : path + 2;
    return *rest == '/' || *rest == '\0';
}

} // namespace

// Leaves an absolute path as it is. With the profile at /home/u/p and the path "/../maps/a.png",
// the joined text is /home/u/../maps/a.png, which is then reduced.
int pictureFileOfPath(const char* profileName, const char* path, std::string& file) {
    if (!isRelative(path)) {
        file = path;
        return kalmoOk;
    }
    if (profileName == nullptr) return kalmoNotFound;
    UrlHolder profile{parseURL(profileName, nullptr, nullptr)};
    if (profile.url == nullptr || profile.url->kind != urlKindFile ||
        profile.url->second == nullptr) {
        return kalmoNotHandled;
    }
    const char* profilePath = profile.url->second;
    const char* lastSlash = std::strrchr(profilePath, '/');
    if (lastSlash == nullptr) return kalmoNotHandled;
    // The directory keeps its closing slash, so the path is added without its leading one.
    file.assign(profilePath, lastSlash + 1);
    file += path + 1;
    if (reducePath(file.data()) != 1) return kalmoNotHandled;
    // The reduction works inside the string's own buffer, so the size is taken again from the
    // terminator.
    file.resize(std::strlen(file.c_str()));
    return kalmoOk;
}

int pictureFileOfSource(const char* profileName, const char* source, std::string& file) {
    if (source == nullptr) return kalmoNotHandled;
    UrlHolder url{parseURL(source, nullptr, nullptr)};
    if (url.url == nullptr || url.url->kind != urlKindFile || url.url->second == nullptr)
        return kalmoNotHandled;
    return pictureFileOfPath(profileName, url.url->second, file);
}

std::size_t defaultPictureBudget() {
    constexpr std::size_t ceiling = std::size_t{2} << 30;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0) return ceiling;
    // A quarter of the physical memory, at most 2 GiB: a machine with 4 GiB gets 1 GiB, one with
    // 16 GiB gets 2 GiB.
    const std::size_t quarter = static_cast<std::size_t>(pages) / 4 * pageSize;
    return std::min(quarter, ceiling);
}

std::size_t reducedBytes(std::int64_t width, std::int64_t height, int denominator) {
    if (width <= 0 || height <= 0 || denominator <= 0) return 0;
    // Sides round up, so a width of 1001 reduced by 8 gives 126 pixels; each pixel then counts
    // four bytes.
    const auto w = static_cast<std::size_t>((width + denominator - 1) / denominator);
    const auto h = static_cast<std::size_t>((height + denominator - 1) / denominator);
    return w * h * 4;
}

// Tries 1, 2, 4 and so on, so the first fit keeps the most detail. 0 means that no allowed
// reduction brings both sides within the limit, which addMap treats as a picture that does not
// fit.
int leastReduction(std::int64_t width, std::int64_t height) {
    for (int denominator = 1; denominator <= largestReduction; denominator *= 2) {
        if ((width + denominator - 1) / denominator <= maximumBitmapSide &&
            (height + denominator - 1) / denominator <= maximumBitmapSide)
            return denominator;
    }
    return 0;
}

} // namespace database
