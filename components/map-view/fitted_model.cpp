// Fitting a map's model once per arrival and calibration change, in the projection the
// Database holds for it.
#include "fitted_model.h"

#include <cstdlib>

#include "georef/sample_list.h"
#include "view_state.h"

namespace tavlo {

// Asks the Database for a map's projection and fits the picture-to-world model that drawing later
// reads through fittedModel. fitModel stores the projection with the entry even when no model
// results, so refitModel can fit again after a calibration change without another query. A null
// model is a normal outcome and must be expected by callers.
std::string projectionOfMap(ViewState& state, KalmoWord item) {
    const std::string query =
        "database:/map?select=projection:string&filter=id=" + std::to_string(item);
    KalmoWord handle = -1;
    KalmoWord* items = nullptr;
    int count = 0;
    if (componentDataTransportBySharingOpen(state.component, query.c_str(), &handle, &items,
                                            &count) != 0) {
        // The item array is freed with free on both paths, also after a failed open; it starts as
        // null, which free accepts.
        std::free(items);
        return std::string();
    }
    std::string projection;
    if (count > 0 && items != nullptr) {
        void* data = nullptr;
        int size = 0;
        DatabaseReleaseRoutine release = nullptr;
        if (componentDataTransportBySharingAccess(
                state.component, items[0], 0, reinterpret_cast<KalmoWord>(&data),
                reinterpret_cast<KalmoWord>(&size), reinterpret_cast<KalmoWord>(&release)) == 0 &&
            data != nullptr && size > 0) {
            // The last byte of the payload is its terminator and is left out: a size of 5 yields 4
            // characters, a size of 1 an empty projection.
            projection.assign(static_cast<const char*>(data), static_cast<std::size_t>(size - 1));
        }
        // The payload is released only after its text was copied, and before the query it came
        // from is closed.
        if (data != nullptr && release != nullptr) release(data);
    }
    std::free(items);
    componentDataTransportBySharingClose(state.component, handle);
    return projection;
}

void fitModel(MapEntry& entry, std::string projection) {
    try {
        if (entry.fitted == nullptr) entry.fitted = std::make_shared<FittedModel>();
        FittedModel& fitted = *entry.fitted;
        fitted.projection = std::move(projection);
        // A new model may come at the old one's address: the old grid is not its own.
        fitted.grid = ModelGridCache{};
        fitted.kept = ModelFrameCopy{};
        // The old model goes before the samples are examined, so an early return or an exception
        // cannot leave one that belongs to the former calibration.
        fitted.model.reset();
        const std::vector<georef::WorldSample> samples = georef::worldSamplesOf(entry.samples);
        if (samples.size() < 2 || !georef::usesFittedModel(samples.size(), fitted.projection))
            return;
        std::string message;
        fitted.model = georef::PictureModel::make(samples, fitted.projection, &message);
    } catch (...) {
        // No exception leaves this function; a failed fit ends like samples that fit no model,
        // with a null model.
        if (entry.fitted != nullptr) entry.fitted->model.reset();
    }
}

void refitModel(MapEntry& entry) {
    // A copy is taken because fitModel assigns into the very string it would otherwise be moved
    // from.
    std::string projection = entry.fitted != nullptr ? entry.fitted->projection : std::string();
    fitModel(entry, std::move(projection));
}

const georef::PictureModel* fittedModel(const MapEntry& entry) {
    return entry.fitted != nullptr ? entry.fitted->model.get() : nullptr;
}

void releaseKeptFrame(MapEntry& entry) {
    // Only the frame copy is dropped; the model and its grid stay, so the map needs no new fit
    // when it comes back into view.
    if (entry.fitted != nullptr) entry.fitted->kept = ModelFrameCopy{};
}

} // namespace tavlo
