// Least squares on centred sums, so that world units of 2^54 per degree keep their precision.
#include "georef/affine_fit.h"

#include <cmath>

namespace georef {

// Fits the map x = a*u + b*v + c, y = d*u + e*v + f from picture pixels to plane positions, and
// inverts such maps. fitAffine first turns away samples that cannot fix a map, then solves for it
// and calls invertAffine, both to reject a map that flattens the plane and to measure the errors
// in pixels. Both functions store their result only on success.
bool invertAffine(const Affine& m, Affine* inverse) {
    const double det = m.a * m.e - m.b * m.d;
    if (!std::isfinite(det) || det == 0) return false;
    Affine r;
    r.a = m.e / det;
    r.b = -m.b / det;
    r.d = -m.d / det;
    r.e = m.a / det;
    r.c = -(r.a * m.c + r.b * m.f);
    r.f = -(r.d * m.c + r.e * m.f);
    if (!std::isfinite(r.a) || !std::isfinite(r.b) || !std::isfinite(r.c) || !std::isfinite(r.d) ||
        !std::isfinite(r.e) || !std::isfinite(r.f))
        return false;
    *inverse = r;
    return true;
}

bool fitAffine(const std::vector<FitPoint>& points, Fit* fit, std::string* message) {
    const std::size_t n = points.size();
    if (n < 3) {
        *message = "three or more samples are needed for a fit";
        return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        // Compares each pair once, with exact equality. The message counts samples from 1.
        for (std::size_t j = i + 1; j < n; ++j) {
            if (points[i].pictureX == points[j].pictureX &&
                points[i].pictureY == points[j].pictureY) {
                *message = "samples " + std::to_string(i + 1) + " and " + std::to_string(j + 1) +
                           " are at the same picture pixel";
                return false;
            }
        }
    }
    double mu = 0, mv = 0, mx = 0, my = 0;
    for (const FitPoint& p : points) {
        mu += p.pictureX;
        mv += p.pictureY;
        mx += p.planeX;
        my += p.planeY;
    }
    mu /= n;
    mv /= n;
    mx /= n;
    my /= n;
    double suu = 0, svv = 0, suv = 0, sux = 0, svx = 0, suy = 0, svy = 0;
    for (const FitPoint& p : points) {
        const double u = p.pictureX - mu, v = p.pictureY - mv;
        const double x = p.planeX - mx, y = p.planeY - my;
        suu += u * u;
        svv += v * v;
        suv += u * v;
        sux += u * x;
        svx += v * x;
        suy += u * y;
        svy += v * y;
    }
    // This is zero when the picture points lie on one line. For (0,0), (1,0) and (0,1), suu and
    // svv are 2/3 and suv is -1/3, so det is 4/9 - 1/9 = 1/3.
    const double det = suu * svv - suv * suv;
    // Relative to the spread, so that the test means the same for any picture size.
    if (!(det > 1e-9 * suu * svv) || suu == 0 || svv == 0) {
        *message = "the samples lie on one line: place them apart, not all in a row";
        return false;
    }
    Fit result;
    Affine& m = result.model;
    m.a = (sux * svv - svx * suv) / det;
    m.b = (svx * suu - sux * suv) / det;
    m.d = (suy * svv - svy * suv) / det;
    m.e = (svy * suu - suy * suv) / det;
    // The offsets make the map take the mean picture point to the mean plane point, which undoes
    // the centring.
    m.c = mx - m.a * mu - m.b * mv;
    m.f = my - m.d * mu - m.e * mv;
    Affine inverse;
    if (!invertAffine(m, &inverse)) {
        *message = "the samples' world positions lie on one line";
        return false;
    }
    double sum = 0;
    for (const FitPoint& p : points) {
        Residual r;
        double x = 0, y = 0;
        m.apply(p.pictureX, p.pictureY, &x, &y);
        r.planeX = x - p.planeX;
        r.planeY = y - p.planeY;
        double u = 0, v = 0;
        // The sample's plane position is mapped back into the picture, so the error is in pixels
        // whatever the plane's unit.
        inverse.apply(p.planeX, p.planeY, &u, &v);
        r.pixels = std::hypot(u - p.pictureX, v - p.pictureY);
        sum += r.pixels * r.pixels;
        result.residuals.push_back(r);
    }
    // Divides by n, so three samples, which the map meets exactly, give about 0 and say nothing
    // about their accuracy.
    result.rmsPixels = std::sqrt(sum / n);
    *fit = std::move(result);
    return true;
}

} // namespace georef
