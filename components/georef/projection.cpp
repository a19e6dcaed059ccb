// PROJ, from WGS 84 longitude/latitude to the map's plane, with axes in longitude-first order
// whatever the authority's own order is. Each projection has its own context, as PROJ objects
// are not to be shared between threads; a lock keeps one projection's calls apart.
#include "georef/projection.h"

#include <proj.h>

#include <cmath>
#include <mutex>

namespace georef {

struct Projection::Handles {
    PJ_CONTEXT* context = nullptr;
    PJ* transformation = nullptr;
    std::mutex lock;
    ~Handles() {
        if (transformation != nullptr) proj_destroy(transformation);
        if (context != nullptr) proj_context_destroy(context);
    }
};

Projection::Projection(std::unique_ptr<Handles> handles, std::string definition)
    : handles_(std::move(handles)), definition_(std::move(definition)) {}

Projection::~Projection() = default;

std::unique_ptr<Projection> Projection::make(const std::string& definition, std::string* message) {
    auto handles = std::make_unique<Handles>();
    handles->context = proj_context_create();
    if (handles->context == nullptr) {
        *message = "the projection library could not start";
        return nullptr;
    }
    proj_log_level(handles->context, PJ_LOG_NONE);
    std::string target = definition;
    // A bare "+proj=" text is an operation to PROJ; as a target it must name a system.
    if (target.rfind("+", 0) == 0 && target.find("+type=crs") == std::string::npos)
        target += " +type=crs";
    PJ* raw = proj_create_crs_to_crs(handles->context, "EPSG:4326", target.c_str(), nullptr);
    if (raw == nullptr) {
        const int error = proj_context_errno(handles->context);
        *message = "the projection \"" + definition + "\" is not known (" +
                   proj_context_errno_string(handles->context, error) + ")";
        return nullptr;
    }
    handles->transformation = proj_normalize_for_visualization(handles->context, raw);
    proj_destroy(raw);
    if (handles->transformation == nullptr) {
        *message = "the projection \"" + definition + "\" cannot be used";
        return nullptr;
    }
    return std::unique_ptr<Projection>(new Projection(std::move(handles), definition));
}

namespace {

bool transform(PJ* p, PJ_DIRECTION direction, double a, double b, double* x, double* y) {
    const PJ_COORD out = proj_trans(p, direction, proj_coord(a, b, 0, 0));
    if (!std::isfinite(out.xy.x) || !std::isfinite(out.xy.y)) return false;
    *x = out.xy.x;
    *y = out.xy.y;
    return true;
}

} // namespace

bool Projection::forward(double longitude, double latitude, double* x, double* y) const {
    std::lock_guard hold(handles_->lock);
    return transform(handles_->transformation, PJ_FWD, longitude, latitude, x, y);
}

bool Projection::inverse(double x, double y, double* longitude, double* latitude) const {
    std::lock_guard hold(handles_->lock);
    return transform(handles_->transformation, PJ_INV, x, y, longitude, latitude);
}

void Projection::forwardMany(double* x, double* y, std::size_t n) const {
    std::lock_guard hold(handles_->lock);
    proj_trans_generic(handles_->transformation, PJ_FWD, x, sizeof(double), n, y, sizeof(double), n,
                       nullptr, 0, 0, nullptr, 0, 0);
}

} // namespace georef
