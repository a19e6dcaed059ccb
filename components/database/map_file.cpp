// Resolving a map's source into the file of its picture.
#include "database/map_file.h"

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
    if (path[0] != '/' || path[1] != '.') return false;
    const char* rest = path[2] == '.' ? path + 3 : path + 2;
    return *rest == '/' || *rest == '\0';
}

} // namespace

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
    file.assign(profilePath, lastSlash + 1);
    file += path + 1;
    if (reducePath(file.data()) != 1) return kalmoNotHandled;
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

} // namespace database
