// Fitting the model in the map's own plane and following the picture's edges into the world.
#include "georef/picture_model.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace georef {
namespace {

// About 111,319.5 m, used to turn the residuals of an unprojected map into metres.
constexpr double metresPerDegree = 6378137.0 * M_PI / 180;

double degreesOf(double units) { return units / worldUnitsPerDegree; }

// The bound lies just under 2^63 (about 9.223e18), so a value that passes can be rounded to int64.
// NaN and infinity fail.
bool fitsWorld(double v) {
    return std::isfinite(v) && std::fabs(v) < 9.2e18; // within signed 64 bits
}

} // namespace

// Latitude is negated because world y grows southwards.
bool PictureModel::planeOfWorld(double worldX, double worldY, double* x, double* y) const {
    if (projection_ == nullptr) {
        *x = worldX;
        *y = worldY;
        return true;
    }
    return projection_->forward(degreesOf(worldX), -degreesOf(worldY), x, y);
}

bool PictureModel::worldOfPlane(double x, double y, double* worldX, double* worldY) const {
    if (projection_ == nullptr) {
        *worldX = x;
        *worldY = y;
        return true;
    }
    double longitude = 0, latitude = 0;
    if (!projection_->inverse(x, y, &longitude, &latitude)) return false;
    *worldX = longitude * worldUnitsPerDegree;
    *worldY = -latitude * worldUnitsPerDegree;
    return true;
}

// On false, *u and *v are not written.
bool PictureModel::pictureOfWorld(double worldX, double worldY, double* u, double* v) const {
    double x = 0, y = 0;
    if (!planeOfWorld(worldX, worldY, &x, &y)) return false;
    inverse_.apply(x, y, u, v);
    return true;
}

// The arrays pass through three stages in place: world units, then degrees, then plane, then
// picture. Without a projection the world units are the plane already.
void PictureModel::picturesOfWorld(double* x, double* y, std::size_t n) const {
    if (projection_ != nullptr) {
        for (std::size_t i = 0; i < n; ++i) {
            x[i] = degreesOf(x[i]);
            y[i] = -degreesOf(y[i]);
        }
        projection_->forwardMany(x, y, n);
    }
    for (std::size_t i = 0; i < n; ++i) {
        // forwardMany marks a point without a value by infinite coordinates. Both coordinates
        // become NaN here, so that the affine step cannot turn one of them into a plausible
        // number.
        if (!std::isfinite(x[i]) || !std::isfinite(y[i]) || std::fabs(x[i]) > 1e30 ||
            std::fabs(y[i]) > 1e30) {
            x[i] = y[i] = std::numeric_limits<double>::quiet_NaN();
            continue;
        }
        const double px = x[i], py = y[i];
        inverse_.apply(px, py, &x[i], &y[i]);
    }
}

bool PictureModel::worldOfPicture(double u, double v, double* worldX, double* worldY) const {
    double x = 0, y = 0;
    forward_.apply(u, v, &x, &y);
    return worldOfPlane(x, y, worldX, worldY);
}

// Carries the samples into the plane, fits there, inverts the fit and then measures the residuals
// in metres. The projection must be set first, as planeOfWorld depends on it. Null comes back at
// the first step that fails.
std::unique_ptr<PictureModel> PictureModel::make(const std::vector<WorldSample>& samples,
                                                 const std::string& projection,
                                                 std::string* message) {
    auto model = std::unique_ptr<PictureModel>(new PictureModel);
    if (!projection.empty()) {
        model->projection_ = Projection::make(projection, message);
        if (model->projection_ == nullptr) return nullptr;
    }
    std::vector<FitPoint> points;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const WorldSample& s = samples[i];
        FitPoint p{s.pictureX, s.pictureY, 0, 0};
        if (!model->planeOfWorld(static_cast<double>(s.worldX), static_cast<double>(s.worldY),
                                 &p.planeX, &p.planeY)) {
            *message = "sample " + std::to_string(i + 1) + " lies outside the projection";
            return nullptr;
        }
        points.push_back(p);
    }
    Fit fit;
    // Two samples suffice only with a projection, where the picture is taken as north up; without
    // one they go to fitAffine, which refuses fewer than three.
    if (points.size() == 2 && model->projection_ != nullptr) {
        const FitPoint& a = points[0];
        const FitPoint& b = points[1];
        // Either equality would make a divisor below zero.
        if (a.pictureX == b.pictureX || a.pictureY == b.pictureY) {
            *message = "the two samples share a picture column or row";
            return nullptr;
        }
        Affine& m = fit.model;
        // Pixels 0 and 1000 at plane x 500000 and 510000 give a = -10000 / -1000 = 10 and c =
        // 500000.
        m.a = (a.planeX - b.planeX) / (a.pictureX - b.pictureX);
        m.b = 0;
        m.c = a.planeX - m.a * a.pictureX;
        m.d = 0;
        m.e = (a.planeY - b.planeY) / (a.pictureY - b.pictureY);
        m.f = a.planeY - m.e * a.pictureY;
        // The line through two samples meets both exactly, so nothing is left over.
        fit.residuals.assign(2, Residual{0, 0, 0});
    } else if (!fitAffine(points, &fit, message)) {
        return nullptr;
    }
    // Also catches two samples with the same plane x or y, whose scale on that axis is 0.
    if (!invertAffine(fit.model, &model->inverse_)) {
        *message = "the samples' world positions lie on one line";
        return nullptr;
    }
    model->forward_ = fit.model;
    model->residuals_ = fit.residuals;
    model->rmsPixels_ = fit.rmsPixels;
    double sum = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Residuals keep the order of the samples, so one index serves both.
        const Residual& r = fit.residuals[i];
        double metres = 0;
        if (model->projection_ != nullptr) {
            metres = std::hypot(r.planeX, r.planeY);
        } else {
            // A degree of longitude shrinks with the cosine of the latitude: at 60 degrees, 0.001
            // degree east counts as 0.0005, about 56 m.
            const double latitude = -degreesOf(static_cast<double>(samples[i].worldY));
            metres = std::hypot(degreesOf(r.planeX) * std::cos(latitude * M_PI / 180),
                                degreesOf(r.planeY)) *
                     metresPerDegree;
        }
        model->metres_.push_back(metres);
        sum += metres * metres;
    }
    model->rmsMetres_ = samples.empty() ? 0 : std::sqrt(sum / samples.size());
    return model;
}

bool PictureModel::bounds(double width, double height, WorldBounds* out) const {
    // Straight edges stay straight without a projection; with one, 64 steps an edge follow
    // the curve closely enough for the view's culling.
    const int steps = projection_ != nullptr ? 64 : 1;
    // Starting from the infinities lets the first point set all four limits.
    double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
    // Widens the rectangle by one picture position; false where the projection has no inverse.
    const auto take = [&](double u, double v) {
        double x = 0, y = 0;
        if (!worldOfPicture(u, v, &x, &y)) return false;
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
        return true;
    };
    // Walks all four edges at once, both ends included. With one step that visits just the
    // corners; with 64 it takes 65 positions an edge. One position without a world place fails the
    // whole rectangle.
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        if (!take(t * width, 0) || !take(t * width, height) || !take(0, t * height) ||
            !take(width, t * height))
            return false;
    }
    // Must come before llround, whose result is unspecified for values outside its range.
    if (!fitsWorld(x0) || !fitsWorld(y0) || !fitsWorld(x1) || !fitsWorld(y1)) return false;
    // To the nearest unit: a unit is 5.6e-17 degree, and rounding outwards would turn the
    // fit's last bit into a unit more.
    *out = WorldBounds{std::llround(x0), std::llround(y0), std::llround(x1), std::llround(y1)};
    return true;
}

} // namespace georef
