// Fitting a map's model once for its samples: the projection is read from beside the picture
// the first time, the fit is made again only when a sample changed.
#include "fitted_model.h"

#include "database/map_file.h"
#include "georef/sample_list.h"
#include "georef/sidecar.h"
#include "view_state.h"

namespace tavlo {
namespace {

bool sameSamples(const std::vector<georef::WorldSample>& a,
                 const std::vector<georef::WorldSample>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].pictureX != b[i].pictureX || a[i].pictureY != b[i].pictureY ||
            a[i].worldX != b[i].worldX || a[i].worldY != b[i].worldY)
            return false;
    }
    return true;
}

std::string projectionBeside(const ViewState& state, const MapEntry& entry) {
    std::string file;
    if (entry.payload == nullptr || entry.picture == nullptr ||
        database::pictureFileOfSource(state.profileName.c_str(), entry.payload->source, file) !=
            kalmoOk)
        return std::string();
    georef::Calibration calibration;
    georef::Problem problem;
    const double width = static_cast<double>(entry.picture->size.scalars.wide[0]);
    const double height = static_cast<double>(entry.picture->size.scalars.wide[1]);
    if (georef::findCalibration(file, width, height, &calibration, &problem) !=
        georef::Found::calibration)
        return std::string();
    return calibration.projection;
}

} // namespace

const georef::PictureModel* fittedModel(ViewState& state, MapEntry& entry) {
    try {
        if (entry.fitted == nullptr) entry.fitted = std::make_shared<FittedModel>();
        FittedModel& fitted = *entry.fitted;
        if (!fitted.projectionRead) {
            fitted.projection = projectionBeside(state, entry);
            fitted.projectionRead = true;
            fitted.samples.clear();
        }
        std::vector<georef::WorldSample> samples = georef::worldSamplesOf(entry.samples);
        if (samples.size() < 2 || (samples.size() == 2 && fitted.projection.empty()))
            return nullptr;
        if (fitted.model == nullptr || !sameSamples(samples, fitted.samples)) {
            std::string message;
            fitted.model = georef::PictureModel::make(samples, fitted.projection, &message);
            fitted.samples = std::move(samples);
            // A new model may come at the old one's address: the old grid is not its own.
            fitted.grid = ModelGridCache{};
        }
        return fitted.model.get();
    } catch (...) {
        return nullptr;
    }
}

} // namespace tavlo
