// The picture-to-world affine model fitted to three or more samples by least squares, its
// inverse, and how far each sample lies from it.
#pragma once

#include <string>
#include <vector>

namespace georef {

// x = a u + b v + c, y = d u + e v + f: picture (u, v) to plane (x, y).
struct Affine {
    double a = 1, b = 0, c = 0;
    double d = 0, e = 1, f = 0;
    void apply(double u, double v, double* x, double* y) const {
        *x = a * u + b * v + c;
        *y = d * u + e * v + f;
    }
};

// False for a model that folds the plane onto a line.
bool invertAffine(const Affine& model, Affine* inverse);

struct FitPoint {
    double pictureX, pictureY; // continuous picture pixels
    double planeX, planeY;     // the plane the fit is made in
};

struct Residual {
    double planeX, planeY; // fitted minus given, in plane units
    double pixels;         // distance in picture pixels between the sample and its fit
};

struct Fit {
    Affine model;
    std::vector<Residual> residuals; // one per point, in the given order
    double rmsPixels = 0;
};

// The least-squares affine fit. False with a message naming the samples when fewer than 3 are
// given, two share a picture pixel, all lie on one line, or the fit folds the plane.
bool fitAffine(const std::vector<FitPoint>& points, Fit* fit, std::string* message);

} // namespace georef
