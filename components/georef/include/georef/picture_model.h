// The picture-to-world model of a map with three or more samples, or with a projection: an
// affine fit between picture pixels and the plane (world units when the map is drawn in
// longitude/latitude, the projection's metres otherwise), and the way back from the world.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "georef/affine_fit.h"
#include "georef/projection.h"
#include "kalmo/geometry.h"

namespace georef {

// World units: 2^54 a degree; x east, y south.
inline constexpr double worldUnitsPerDegree = static_cast<double>(geometryWorldUnitsPerDegree);

// Whether a map of so many samples is placed through the fitted model: three or more samples,
// or a projection; two samples alone place it by their own arithmetic.
inline bool usesFittedModel(std::size_t sampleCount, const std::string& projection) {
    return sampleCount >= 3 || !projection.empty();
}

struct WorldSample {
    double pictureX, pictureY; // a pixel's top-left corner is its integer position
    std::int64_t worldX, worldY;
};

struct WorldBounds {
    std::int64_t x0, y0, x1, y1;
};

class PictureModel {
public:
    // Three or more samples: the least-squares affine fit in the plane. Two samples with a
    // projection: a north-up scale per axis in the projected plane. Null with a message for
    // anything else (fewer samples, samples the fit refuses, a projection PROJ does not know).
    static std::unique_ptr<PictureModel> make(const std::vector<WorldSample>& samples,
                                              const std::string& projection, std::string* message);

    bool projected() const { return projection_ != nullptr; }
    // Picture to plane and back; the plane is world units when not projected.
    const Affine& pictureToPlane() const { return forward_; }
    const Affine& planeToPicture() const { return inverse_; }

    bool planeOfWorld(double worldX, double worldY, double* x, double* y) const;
    bool worldOfPlane(double x, double y, double* worldX, double* worldY) const;
    bool pictureOfWorld(double worldX, double worldY, double* u, double* v) const;
    bool worldOfPicture(double u, double v, double* worldX, double* worldY) const;
    // World to picture in place for n points, in one call to the projection; where a point
    // has no picture position its coordinates become NaN.
    void picturesOfWorld(double* x, double* y, std::size_t n) const;

    // The world rectangle around the picture of width x height pixels, its edges followed so
    // that a projected picture's curved edges lie inside.
    bool bounds(double width, double height, WorldBounds* bounds) const;

    // Each sample's distance from the fit in picture pixels and in metres, and the RMS.
    const std::vector<Residual>& residuals() const { return residuals_; }
    const std::vector<double>& residualMetres() const { return metres_; }
    double rmsPixels() const { return rmsPixels_; }
    double rmsMetres() const { return rmsMetres_; }

private:
    Affine forward_, inverse_;
    std::unique_ptr<Projection> projection_;
    std::vector<Residual> residuals_;
    std::vector<double> metres_;
    double rmsPixels_ = 0, rmsMetres_ = 0;
};

} // namespace georef
