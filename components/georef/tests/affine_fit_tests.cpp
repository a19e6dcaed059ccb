// The least-squares affine fit: exact models come back, residuals and RMS, refused samples.
#include <gtest/gtest.h>

#include <cmath>

#include "georef/affine_fit.h"
#include "kalmo/geometry.h"

namespace {

using georef::Affine;
using georef::FitPoint;

// Every pixel goes through the model itself, so the points fit it without error until a test moves
// one.
std::vector<FitPoint> pointsOf(const Affine& m, std::vector<std::pair<double, double>> pixels) {
    std::vector<FitPoint> points;
    for (auto [u, v] : pixels) {
        FitPoint p{u, v, 0, 0};
        m.apply(u, v, &p.planeX, &p.planeY);
        points.push_back(p);
    }
    return points;
}

// The four picture corners give eight equations for six unknowns, and as all of them come from one
// model the fit has to return that model.
TEST(AffineFit, rotatedSkewedModelComesBackExactlyInWorldUnits) {
    // 10° rotation, different scales per axis, skew, at world-unit magnitudes (2^54 a degree).
    const double unit = static_cast<double>(geometryWorldUnitsPerDegree);
    const double r = 10 * M_PI / 180;
    // Without the 1e11 the two pixel axes would stand at right angles; adding it to b alone skews
    // them.
    Affine m{0.01 * unit * std::cos(r), -0.012 * unit * std::sin(r) + 1e11, -120 * unit,
             0.01 * unit * std::sin(r), 0.012 * unit * std::cos(r),         -30 * unit};
    georef::Fit fit;
    std::string message;
    ASSERT_TRUE(
        georef::fitAffine(pointsOf(m, {{0, 0}, {750, 0}, {0, 975}, {750, 975}}), &fit, &message))
        << message;
    // Positions between the corners are checked too. Near 120 * 2^54 neighbouring doubles are 256
    // apart, so the comparison needs a tolerance.
    for (double u : {0.0, 333.0, 750.0}) {
        for (double v : {0.0, 500.0, 975.0}) {
            double x0, y0, x1, y1;
            m.apply(u, v, &x0, &y0);
            fit.model.apply(u, v, &x1, &y1);
            EXPECT_NEAR(x1, x0, 1e-6 * 0.01 * unit); // a millionth of a pixel
            EXPECT_NEAR(y1, y0, 1e-6 * 0.01 * unit);
        }
    }
    EXPECT_LT(fit.rmsPixels, 1e-6);
}

// The moved sample sits at the centroid of the five, so it shifts the fit without tilting it: 8
// units off moves the plane by 8 / 5 = 1.6. That leaves 6.4 units (3.2 pixels) at the moved sample
// and 1.6 (0.8 pixels) at the others.
TEST(AffineFit, residualsShowTheSampleThatIsOff) {
    Affine m{2, 0, 100, 0, 3, 200};
    std::vector<FitPoint> points = pointsOf(m, {{0, 0}, {10, 0}, {0, 10}, {10, 10}, {5, 5}});
    points[4].planeX += 2 * 4; // four pixels east
    georef::Fit fit;
    std::string message;
    ASSERT_TRUE(georef::fitAffine(points, &fit, &message));
    ASSERT_EQ(fit.residuals.size(), 5u);
    EXPECT_GT(fit.residuals[4].pixels, 2.5);
    for (int i = 0; i < 4; ++i) EXPECT_LT(fit.residuals[i].pixels, fit.residuals[4].pixels);
    double sum = 0;
    for (const auto& r : fit.residuals) sum += r.pixels * r.pixels;
    // The mean is over all five samples, not over the degrees of freedom left.
    EXPECT_NEAR(fit.rmsPixels, std::sqrt(sum / 5), 1e-12);
    // The sign shows that a residual is the fitted position minus the given one.
    EXPECT_NEAR(fit.residuals[4].planeX, -0.8 * 8, 1e-9); // the fit moves a fifth towards it
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores; the message need only be a part of the fit's text.
struct Refused {
    const char* name;
    std::vector<FitPoint> points;
    const char* message;
};

class AffineFitRefuses : public testing::TestWithParam<Refused> {};

TEST_P(AffineFitRefuses, withAMessage) {
    georef::Fit fit;
    std::string message;
    EXPECT_FALSE(georef::fitAffine(GetParam().points, &fit, &message));
    EXPECT_NE(message.find(GetParam().message), std::string::npos) << message;
}

// Samples are counted from 1 in the messages: indexes 1 and 2 are "samples 2 and 3". In the last
// case the pixels are sound, but x and y both equal 0.1u + 0.2v, a model that cannot be inverted.
INSTANTIATE_TEST_SUITE_P(
    Samples, AffineFitRefuses,
    testing::Values(Refused{"two", {{0, 0, 0, 0}, {1, 1, 1, 1}}, "three or more"},
                    Refused{"coincident",
                            {{0, 0, 0, 0}, {5, 5, 1, 1}, {5, 5, 2, 2}, {9, 0, 3, 0}},
                            "samples 2 and 3 are at the same picture pixel"},
                    Refused{"collinear", {{0, 0, 0, 0}, {5, 5, 1, 1}, {10, 10, 2, 2}}, "one line"},
                    Refused{"worldOnALine",
                            {{0, 0, 0, 0}, {10, 0, 1, 1}, {0, 10, 2, 2}, {10, 10, 3, 3}},
                            "world positions lie on one line"}),
    [](const auto& info) { return info.param.name; });

} // namespace
