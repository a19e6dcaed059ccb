// GDAL opens the picture (only its GeoTIFF and BSB drivers, read-only, without side files of
// its own) and gives the geotransform or the reference points with their coordinate system;
// anything but WGS 84 longitude/latitude becomes the map's projection.
#include "georef/raster_georeferencing.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal.h>
#include <gdal_frmts.h>
#include <ogr_srs_api.h>

#include <cmath>
#include <mutex>

#include "georef/projection.h"
#include "georef/world_file.h"

namespace georef {
namespace {

// Reads the georeferencing a picture carries inside itself and reduces it to ties between picture
// positions and WGS 84 degrees. The geotransform comes first, and the reference points are used
// when it or its coordinate system is absent. projectionOf describes the system as text, where an
// empty text means degrees already; tiesInDegrees relies on that text to convert the ties, and
// only then can they be checked against the world. Failures leave through Found and Problem, so
// GDAL's own messages are silenced, and the caller's calibration is written only on success.
void quietly(CPLErr, CPLErrorNum, const char*) {}

// Closes the picture on every return of the reader, of which there are many after the open.
struct Dataset {
    GDALDatasetH handle = nullptr;
    ~Dataset() {
        if (handle != nullptr) GDALClose(handle);
    }
};

std::string lowered(std::string text) {
    for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return text;
}

// Only EPSG:4326 itself counts. Degrees on another datum, or a system without an authority code,
// get false and so go through a projection, which also shifts them to WGS 84.
bool isWgs84Degrees(OGRSpatialReferenceH srs) {
    if (!OSRIsGeographic(srs)) return false;
    const char* authority = OSRGetAuthorityName(srs, nullptr);
    const char* code = OSRGetAuthorityCode(srs, nullptr);
    return authority != nullptr && code != nullptr && lowered(authority) == "epsg" &&
           std::string(code) == "4326";
}

// The projection text for the coordinate system: empty for WGS 84 degrees.
bool projectionOf(OGRSpatialReferenceH srs, std::string* text) {
    if (isWgs84Degrees(srs)) {
        text->clear();
        return true;
    }
    char* wkt = nullptr;
    // The full WKT is kept rather than a code, so a system that has no code still works;
    // Projection::make hands such a text to PROJ unchanged, as it does not start with "+".
    const char* options[] = {"FORMAT=WKT2_2019", nullptr};
    if (OSRExportToWktEx(srs, &wkt, options) != OGRERR_NONE || wkt == nullptr) {
        // CPLFree accepts null, so this one call serves both ways of failing.
        CPLFree(wkt);
        return false;
    }
    *text = wkt;
    CPLFree(wkt);
    return true;
}

// Plane positions of the ties into degrees through the projection.
bool tiesInDegrees(Calibration* calibration, const std::string& file, Problem* problem) {
    if (calibration->projection.empty()) return true;
    std::string message;
    const auto projection = Projection::make(calibration->projection, &message);
    if (projection == nullptr) {
        *problem = Problem{file, 0, message};
        return false;
    }
    // Up to here longitude and latitude hold plane x and y; the loop overwrites them in place, so
    // it must run once only for a set of ties.
    for (Tie& tie : calibration->ties) {
        double lon = 0, lat = 0;
        if (!projection->inverse(tie.longitude, tie.latitude, &lon, &lat)) {
            *problem = Problem{file, 0, "a corner of the picture lies outside its projection"};
            return false;
        }
        tie.longitude = lon;
        tie.latitude = lat;
    }
    return true;
}

} // namespace

bool carriesGeoreferencing(const std::string& picturePath) {
    const std::size_t dot = picturePath.rfind('.');
    // A dot before the last slash belongs to a folder: "/a.kap/chart" has no extension.
    if (dot == std::string::npos || picturePath.find('/', dot) != std::string::npos) return false;
    const std::string extension = lowered(picturePath.substr(dot));
    return extension == ".tif" || extension == ".tiff" || extension == ".kap";
}

Found readRasterGeoreferencing(const std::string& picturePath, double width, double height,
                               Calibration* calibration, Problem* problem) {
    static std::once_flag once;
    std::call_once(once, [] {
        GDALRegister_GTiff();
        GDALRegister_BSB();
    });
    // The handler is popped by a guard declared before the dataset. Destruction runs in reverse
    // order, so the picture is closed while the messages are still silenced.
    CPLPushErrorHandler(quietly);
    struct Pop {
        ~Pop() { CPLPopErrorHandler(); }
    } pop;
    // Only what the file itself holds: no .aux.xml of GDAL's own beside it.
    CPLSetThreadLocalConfigOption("GDAL_PAM_ENABLED", "NO");
    const char* const drivers[] = {"GTiff", "BSB", nullptr};
    Dataset dataset{GDALOpenEx(picturePath.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, drivers,
                               nullptr, nullptr)};
    // The override is dropped straight after the open, before the first return, so that it does
    // not stay on this thread.
    CPLSetThreadLocalConfigOption("GDAL_PAM_ENABLED", nullptr);
    // A file that neither driver opens is not a fault: findCalibration then goes on to the files
    // beside the picture.
    if (dataset.handle == nullptr) return Found::nothing;
    Calibration result;
    result.file = picturePath;
    double transform[6] = {};
    OGRSpatialReferenceH srs = GDALGetSpatialRef(dataset.handle);
    if (GDALGetGeoTransform(dataset.handle, transform) == CE_None && srs != nullptr) {
        if (!projectionOf(srs, &result.projection)) {
            *problem = Problem{picturePath, 0, "its coordinate system cannot be used"};
            return Found::problem;
        }
        // GDAL's geotransform starts at the top-left corner of the first pixel.
        Affine model{transform[1], transform[2], transform[0],
                     transform[4], transform[5], transform[3]};
        Affine inverse;
        // Only whether an inverse exists matters here; without one, world positions could not be
        // led back to the picture.
        if (!invertAffine(model, &inverse)) {
            *problem = Problem{picturePath, 0, "its geotransform folds the picture onto a line"};
            return Found::problem;
        }
        if (result.projection.empty()) {
            // Only the ties are taken over, so the file name already set in the result stays.
            result.ties = calibrationOfModel(model, width, height).ties;
        } else {
            // A projected picture is fitted in its own plane: all four corners.
            result.ties = {Tie{0, 0}, Tie{width, 0}, Tie{0, height}, Tie{width, height}};
            // The corners run to width and height, not one less, because the model counts from the
            // outer corner of the first pixel.
            for (Tie& t : result.ties)
                model.apply(t.pictureX, t.pictureY, &t.longitude, &t.latitude);
        }
    } else if (GDALGetGCPCount(dataset.handle) >= 2 &&
               GDALGetGCPSpatialRef(dataset.handle) != nullptr) {
        if (!projectionOf(GDALGetGCPSpatialRef(dataset.handle), &result.projection)) {
            *problem = Problem{picturePath, 0, "its reference points' system cannot be used"};
            return Found::problem;
        }
        const int count = GDALGetGCPCount(dataset.handle);
        const GDAL_GCP* points = GDALGetGCPs(dataset.handle);
        if (count > maxTies) {
            *problem = Problem{picturePath, 0, "more than 30 reference points"};
            return Found::problem;
        }
        for (int i = 0; i < count; ++i)
            result.ties.push_back(
                Tie{points[i].dfGCPPixel, points[i].dfGCPLine, points[i].dfGCPX, points[i].dfGCPY});
    } else {
        return Found::nothing;
    }
    // The order matters: tiesWithinWorld judges degrees, and plane metres would fail it.
    if (!tiesInDegrees(&result, picturePath, problem) ||
        !tiesWithinWorld(result, picturePath, 0, problem))
        return Found::problem;
    *calibration = std::move(result);
    return Found::calibration;
}

} // namespace georef
