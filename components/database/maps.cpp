// Adding maps: the source's checks, relative paths, the picture and the default calibration.
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "database/map_file.h"
#include "database_lock.h"
#include "georef/sample_list.h"
#include "georef/sidecar.h"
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

// What the files beside the picture say, read before the lock is taken.
struct Beside {
    georef::Found found = georef::Found::nothing;
    georef::Calibration calibration;
    georef::Problem problem;
};

Beside lookBeside(const std::string& file, const Image* picture, georef::FolderListings* listings) {
    Beside beside;
    beside.found = georef::findCalibration(
        file, static_cast<double>(geometryGetScalar(&picture->size.header, 0)),
        static_cast<double>(geometryGetScalar(&picture->size.header, 1)), &beside.calibration,
        &beside.problem, listings);
    return beside;
}

// The ties as the map's samples; on failure the map has none.
bool appendTies(MapPayload* map, const std::vector<georef::Tie>& ties) {
    for (const georef::Tie& tie : ties) {
        std::int64_t mx = 0, my = 0, wx = 0, wy = 0;
        georef::sampleOfTie(tie, &mx, &my, &wx, &wy);
        CalibrationSample* sample = makeSample(mx, my, wx, wy);
        if (sample == nullptr ||
            !listAdd(map->calibrationSamples, 0, reinterpret_cast<KalmoWord>(sample))) {
            std::free(sample);
            releaseSampleList(map->calibrationSamples);
            return false;
        }
    }
    return true;
}

// Calibrates a map from the file beside its picture: true when the samples are in place and
// the transformation holds; otherwise the map has no samples and the problem says why.
bool calibrateFromFile(MapPayload* map, const georef::Calibration& calibration,
                       georef::Problem* problem) {
    if (!appendTies(map, calibration.ties)) {
        *problem = georef::Problem{calibration.file, 0, "out of memory"};
        return false;
    }
    if (calculateTransformation(map, calibration.projection) != kalmoOk) {
        releaseSampleList(map->calibrationSamples);
        *problem = georef::Problem{calibration.file, 0,
                                   "its points give no usable calibration (on one line, "
                                   "sharing a pixel, or outside the projection)"};
        return false;
    }
    return true;
}

// A picture within the bitmap limit always passes; a larger JPEG when its least reduction
// fits the budget.
bool reducedFitsBudget(const Image* picture, std::int64_t budget) {
    const std::int64_t w = geometryGetScalar(&picture->size.header, 0);
    const std::int64_t h = geometryGetScalar(&picture->size.header, 1);
    const int reduction = leastReduction(w, h);
    if (reduction == 1) return true;
    const std::size_t room = budget > 0 ? static_cast<std::size_t>(budget) : defaultPictureBudget();
    return reduction != 0 && reducedBytes(w, h, reduction) <= room;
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
           std::string* unloadedPicture, PictureLoading loading, ImageFailure* failure) {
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
        const int resolved = pictureFileOfPath(values.profileName, path, file);
        if (resolved != kalmoOk) return resolved;
    } catch (...) {
        return kalmoFailed;
    }
    Image* picture = loading == PictureLoading::headerOnly
                         ? inspectImage(file.c_str(), maximumBitmapSide, maximumJpegSide)
                         : produceImageReporting(reinterpret_cast<PlatformWindow*>(values.window),
                                                 file.c_str(), failure);
    if (picture != nullptr && picture->bitmap == nullptr &&
        !reducedFitsBudget(picture, values.pictureBudget)) {
        // Larger than a bitmap, and even its smallest decode would not fit the memory for
        // pictures: the same as a picture that did not load.
        releaseImage(picture);
        picture = nullptr;
        if (failure != nullptr) *failure = ImageFailure{imageFailureNoMemory, 0, 0};
    }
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
    // Samples the profile gave stand; the file beside the picture then gives only the
    // projection they were taken in.
    const bool storedSamples = samples != nullptr && !defaultCalibration && !listIsEmpty(samples);
    Beside beside;
    try {
        beside = lookBeside(file, picture, values.listings);
    } catch (...) {
        beside.found = georef::Found::nothing;
    }
    std::string projection;
    bool fromFile = false;
    if (!storedSamples && beside.found == georef::Found::calibration) {
        fromFile = calibrateFromFile(map, beside.calibration, &beside.problem);
        if (fromFile) projection = beside.calibration.projection;
        else beside.found = georef::Found::problem;
    }
    if (!fromFile && defaultCalibration &&
        appendDefaultSamples(map, values.degreesPerPixel) != kalmoOk) {
        releaseMapPayload(map);
        return kalmoFailed;
    }
    // The payload's list is still empty: trading the links hands the samples over whole.
    const bool tookSamples = samples != nullptr && !defaultCalibration && !fromFile;
    if (tookSamples) std::swap(*map->calibrationSamples, *samples);
    if (storedSamples && beside.found == georef::Found::calibration)
        projection = beside.calibration.projection;
    if (!fromFile) calculateTransformation(map, projection);

    StateLock hold(state);
    Record* record = makeRecord(state, recordKindMap, map);
    if (record == nullptr || !listAdd(state.mapRecords, 0, reinterpret_cast<KalmoWord>(record))) {
        std::free(record);
        if (tookSamples) std::swap(*map->calibrationSamples, *samples);
        releaseMapPayload(map);
        return kalmoFailed;
    }
    try {
        if (!projection.empty()) state.projections[record->identity] = projection;
        state.calibrationFile = fromFile ? beside.calibration.file : std::string();
        // A refused file matters when it would have calibrated the map.
        if (beside.found == georef::Found::problem && !storedSamples)
            state.calibrationProblems += beside.problem.text() + "\n";
    } catch (...) {
        // Without the note the map is still there, calibrated as the files allowed.
    }
    notifyLocked(state, record, "", notificationEntered);
    if (added != nullptr) *added = record;
    return kalmoOk;
}

} // namespace database
