// Finding and reading the calibration files beside a picture. Reads are capped: a calibration
// file is small, and a huge file of that name is not one.
#include "georef/sidecar.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "georef/map_file.h"
#include "georef/raster_georeferencing.h"
#include "georef/world_file.h"
#include "orvik/whole_file.h"

namespace georef {
namespace {

constexpr std::size_t maxCalibrationBytes = 1 << 20;

bool isFile(const std::string& path) {
    struct stat s {};
    return ::stat(path.c_str(), &s) == 0 && S_ISREG(s.st_mode);
}

// False with a problem when the file cannot be read or is too large.
bool readSmallFile(const std::string& path, std::string* text, Problem* problem) {
    switch (orvik::readWholeFile(path.c_str(), maxCalibrationBytes, text)) {
    case orvik::FileRead::done: return true;
    case orvik::FileRead::tooLarge:
        *problem = Problem{path, 0, "the file is too large for a calibration file"};
        return false;
    case orvik::FileRead::cannotOpen:
    case orvik::FileRead::cannotRead: break;
    }
    *problem = Problem{path, 0, "the file cannot be read"};
    return false;
}

// The first few kilobytes of a file; false when it cannot be read.
bool readStart(const std::string& path, std::string* text) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    char buffer[4096];
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, f);
    std::fclose(f);
    text->assign(buffer, got);
    return true;
}

std::string lowered(std::string text) {
    for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return text;
}

Found fromMapFile(const std::string& path, const std::string& text, Calibration* calibration,
                  Problem* problem) {
    MapFile map;
    if (!readMapFile(text, path, &map, problem) ||
        !tiesWithinWorld(map.calibration, path, 0, problem))
        return Found::problem;
    *calibration = std::move(map.calibration);
    calibration->file = path;
    return Found::calibration;
}

// The file name on the third line of a ".map" file's start; false when there is none.
bool pictureLineOf(const std::string& path, std::string* picture) {
    // Only the picture line matters here, within the file's first lines.
    std::string head;
    if (!isFile(path) || !readStart(path, &head)) return false;
    const std::size_t first = head.find('\n');
    const std::size_t second = first == std::string::npos ? first : head.find('\n', first + 1);
    const std::size_t third = second == std::string::npos ? second : head.find('\n', second + 1);
    if (third == std::string::npos) return false;
    std::string line = head.substr(second + 1, third - second - 1);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    *picture = lowered(std::string(pictureFileName(line)));
    return true;
}

// The first ".map" file of the folder, in name order, that names the picture on its picture
// line; a broken file of another picture is not ours.
Found mapNamingPicture(FolderListings& listings, const std::string& folder,
                       const std::string& pictureName, Calibration* calibration, Problem* problem) {
    const std::string wanted = lowered(pictureName);
    for (const FolderListings::MapNaming& map : listings.mapFilesOf(folder)) {
        if (map.picture != wanted) continue;
        std::string text;
        if (!readSmallFile(map.path, &text, problem)) return Found::problem;
        return fromMapFile(map.path, text, calibration, problem);
    }
    return Found::nothing;
}

} // namespace

const std::vector<FolderListings::MapNaming>& FolderListings::mapFilesOf(
    const std::string& folder) {
    const auto known = folders_.find(folder);
    if (known != folders_.end()) return known->second;
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.size() > 4 && lowered(name.substr(name.size() - 4)) == ".map")
                names.push_back(name);
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    std::vector<MapNaming> maps;
    for (const std::string& name : names) {
        MapNaming map{(folder.empty() ? "" : folder + "/") + name, std::string()};
        if (pictureLineOf(map.path, &map.picture)) maps.push_back(std::move(map));
    }
    return folders_.emplace(folder, std::move(maps)).first->second;
}

Found findCalibration(const std::string& picturePath, double width, double height,
                      Calibration* calibration, Problem* problem, FolderListings* listings) {
    if (carriesGeoreferencing(picturePath)) {
        const Found own =
            readRasterGeoreferencing(picturePath, width, height, calibration, problem);
        if (own != Found::nothing) return own;
    }
    for (const std::string& candidate : worldFileCandidates(picturePath)) {
        if (!isFile(candidate)) continue;
        std::string text;
        if (!readSmallFile(candidate, &text, problem)) return Found::problem;
        Affine model;
        if (!readWorldFile(text, candidate, &model, problem)) return Found::problem;
        Calibration result = calibrationOfModel(model, width, height);
        // The position lines are where a wrong placement comes from.
        if (!tiesWithinWorld(result, candidate, 5, problem)) {
            // World pictures are often shipped with the picture's outer corner where the
            // format wants the first pixel's centre: half a pixel past the antimeridian or the
            // pole. Read so, such a file puts the picture exactly on the world.
            Affine corner = model;
            corner.c += 0.5 * model.a + 0.5 * model.b;
            corner.f += 0.5 * model.d + 0.5 * model.e;
            Calibration atCorner = calibrationOfModel(corner, width, height);
            Problem unused;
            if (!tiesWithinWorld(atCorner, candidate, 5, &unused)) return Found::problem;
            result = std::move(atCorner);
        }
        *calibration = std::move(result);
        calibration->file = candidate;
        return Found::calibration;
    }
    const std::size_t slash = picturePath.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : picturePath.substr(0, slash);
    const std::string name =
        slash == std::string::npos ? picturePath : picturePath.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    const std::string base = (folder.empty() ? "" : folder + "/") +
                             (dot == std::string::npos ? name : name.substr(0, dot));
    for (const char* extension : {".map", ".MAP"}) {
        const std::string candidate = base + extension;
        if (!isFile(candidate)) continue;
        std::string text;
        if (!readSmallFile(candidate, &text, problem)) return Found::problem;
        return fromMapFile(candidate, text, calibration, problem);
    }
    FolderListings once;
    return mapNamingPicture(listings != nullptr ? *listings : once, folder, name, calibration,
                            problem);
}

} // namespace georef
