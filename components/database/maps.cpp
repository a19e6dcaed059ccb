// Adding maps: the source's checks, relative paths, the picture and the default calibration.
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "database_lock.h"
#include "database_operations.h"
#include "orvik/config_keys.h"
#include "persisted_text.h"

namespace database {

namespace config = orvik::config;

namespace {

constexpr std::int64_t defaultScale = 100000;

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

// The file to load for a source path: 0, -2 or -8 with the path in *file.
int resolvePath(const ApplicationValues& values, const char* path, std::string& file) {
    if (!isRelative(path)) {
        file = path;
        return kalmoOk;
    }
    if (values.profileName == nullptr) return kalmoNotFound;
    UrlHolder profile{parseURL(values.profileName, nullptr, nullptr)};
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

} // namespace

ApplicationValues readApplicationValues(Performer* component) {
    ApplicationValues values;
    values.window = componentGetConfig(component, 1, config::orvikWindowHandle);
    values.profileName =
        reinterpret_cast<const char*>(componentGetConfig(component, 1, config::orvikProfileName));
    const auto* degrees = reinterpret_cast<const std::int64_t*>(
        componentGetConfig(component, 1, config::orvikDegPerPxl));
    values.degreesPerPixel = degrees != nullptr ? *degrees : 0;
    return values;
}

int appendDefaultSamples(MapPayload* map, std::int64_t degreesPerPixel) {
    const std::int64_t right = geometryGetScalar(&map->picture->size.header, 0) - 1;
    const std::int64_t bottom = geometryGetScalar(&map->picture->size.header, 1) - 1;
    const std::int64_t perPixel = wrappingMultiply(defaultScale, degreesPerPixel);
    CalibrationSample* first = makeSample(0, 0, 0, 0);
    CalibrationSample* second = makeSample(right, bottom, wrappingMultiply(right, perPixel),
                                           wrappingMultiply(bottom, perPixel));
    if (first == nullptr || second == nullptr ||
        !listAdd(map->calibrationSamples, 0, reinterpret_cast<KalmoWord>(first))) {
        std::free(first);
        std::free(second);
        return kalmoFailed;
    }
    if (!listAdd(map->calibrationSamples, 0, reinterpret_cast<KalmoWord>(second))) {
        listRemove(map->calibrationSamples, 0);
        std::free(first);
        std::free(second);
        return kalmoFailed;
    }
    return kalmoOk;
}

int addMap(DatabaseState& state, const ApplicationValues& values, const char* kind,
           const char* source, List* samples, bool defaultCalibration, Record** added,
           std::string* unloadedPicture, ImageFailure* failure) {
    if (kind == nullptr || std::strcmp(kind, "map") != 0 || source == nullptr)
        return kalmoNotHandled;
    // The source is saved as one line of the profile.
    if (!fitsOnOneLine(source)) return kalmoNotHandled;
    int error = 0;
    UrlHolder url{parseURL(source, &error, nullptr)};
    if (url.url == nullptr) return error == -2 ? kalmoFailed : kalmoNotHandled;
    if (url.url->kind != urlKindFile || url.url->second == nullptr) return kalmoNotHandled;
    const char* path = url.url->second;

    std::string file;
    try {
        const int resolved = resolvePath(values, path, file);
        if (resolved != kalmoOk) return resolved;
    } catch (...) {
        return kalmoFailed;
    }
    Image* picture = produceImageReporting(reinterpret_cast<PlatformWindow*>(values.window),
                                           file.c_str(), failure);
    if (picture == nullptr) {
        if (unloadedPicture != nullptr) *unloadedPicture = file;
        return kalmoNotFound;
    }
    initialiseTransformation(picture);

    MapPayload* map = makeMapPayload(source, path, picture);
    if (map == nullptr) {
        releaseImage(picture);
        return kalmoFailed;
    }
    if (defaultCalibration && appendDefaultSamples(map, values.degreesPerPixel) != kalmoOk) {
        releaseMapPayload(map);
        return kalmoFailed;
    }
    // The payload's list is still empty: trading the links hands the samples over whole.
    if (samples != nullptr && !defaultCalibration) std::swap(*map->calibrationSamples, *samples);
    calculateTransformation(map);

    StateLock hold(state);
    Record* record = makeRecord(state, recordKindMap, map);
    if (record == nullptr || !listAdd(state.mapRecords, 0, reinterpret_cast<KalmoWord>(record))) {
        std::free(record);
        if (samples != nullptr && !defaultCalibration)
            std::swap(*map->calibrationSamples, *samples);
        releaseMapPayload(map);
        return kalmoFailed;
    }
    notifyLocked(state, record, "", notificationEntered);
    if (added != nullptr) *added = record;
    return kalmoOk;
}

} // namespace database
