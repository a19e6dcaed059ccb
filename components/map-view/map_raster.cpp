// Sampling a map's picture into the view, and when a stretched copy of it is worth keeping.
#include "map_raster.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "georef/picture_model.h"

namespace tavlo {
namespace {

// floor((d + origin) * zoom - start) / resolution), in 128 bits so that no origin overflows.
std::int64_t pictureIndex(std::int64_t d, std::int64_t origin, std::int64_t zoom,
                          std::int64_t start, std::int64_t resolution, int limit) {
    const __int128 world = (static_cast<__int128>(d) + origin) * zoom - start;
    __int128 index = world / resolution;
    if (world < 0 && index * resolution != world) --index;
    if (index < 0) return 0;
    if (index >= limit) return limit - 1;
    return static_cast<std::int64_t>(index);
}

struct GridPoint {
    double u = 0, v = 0;
    bool valid = false;
};

std::int64_t floorToStep(std::int64_t value) {
    std::int64_t q = value / modelGridStep;
    if (value % modelGridStep != 0 && value < 0) --q;
    return q * modelGridStep;
}

GridPoint gridPoint(const georef::PictureModel& model, const ViewFrame& frame, std::int64_t x,
                    std::int64_t y) {
    GridPoint p;
    const __int128 wx = (static_cast<__int128>(x) + frame.originX) * frame.zoom;
    const __int128 wy = (static_cast<__int128>(y) + frame.originY) * frame.zoom;
    p.valid = model.pictureOfWorld(static_cast<double>(wx), static_cast<double>(wy), &p.u, &p.v) &&
              std::isfinite(p.u) && std::isfinite(p.v) && std::fabs(p.u) < 1e9 &&
              std::fabs(p.v) < 1e9;
    return p;
}

// One row of display pixels from xa to xb within a cell that starts at column cx, picture
// positions running linearly from (u, v) at cx by (du, dv) a pixel.
void sampleRow(std::uint32_t* line, int xa, int xb, std::int64_t cx, double u, double v, double du,
               double dv, const PixelPlane& picture) {
    u += du * static_cast<double>(xa - cx);
    v += dv * static_cast<double>(xa - cx);
    const double w = picture.width, h = picture.height;
    for (int x = xa; x <= xb; ++x, u += du, v += dv) {
        if (u >= 0 && v >= 0 && u < w && v < h)
            line[x] = picture.pixels[static_cast<std::ptrdiff_t>(v) * picture.stride +
                                     static_cast<std::ptrdiff_t>(u)];
    }
}

} // namespace

bool scaledPictureSize(std::int64_t pictureWidth, std::int64_t pictureHeight,
                       const PicturePlacement& placement, std::int64_t zoom, int* width,
                       int* height) {
    if (zoom <= 0) return false;
    const __int128 w = static_cast<__int128>(pictureWidth) * placement.resolutionX / zoom;
    const __int128 h = static_cast<__int128>(pictureHeight) * placement.resolutionY / zoom;
    if (w < 0 || h < 0 || w > std::numeric_limits<int>::max() ||
        h > std::numeric_limits<int>::max())
        return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

bool keepScaledPicture(int scaledWidth, int scaledHeight, int displayWidth, int displayHeight) {
    if (scaledWidth <= 0 || scaledHeight <= 0) return false;
    if (scaledWidth > 16384 || scaledHeight > 16384) return false;
    const long long area = static_cast<long long>(scaledWidth) * scaledHeight;
    const long long display = static_cast<long long>(displayWidth) * displayHeight;
    return area <= 4 * display;
}

bool composeFromPicture(PixelPlane& target, const ScreenRect& destination,
                        const PixelPlane& picture, const PicturePlacement& placement,
                        const ViewFrame& frame) {
    if (target.pixels == nullptr || picture.pixels == nullptr || picture.width <= 0 ||
        picture.height <= 0 || frame.zoom <= 0 || placement.resolutionX <= 0 ||
        placement.resolutionY <= 0)
        return false;
    const int x0 = destination.x0 < 0 ? 0 : destination.x0;
    const int y0 = destination.y0 < 0 ? 0 : destination.y0;
    const int x1 = destination.x1 >= target.width ? target.width - 1 : destination.x1;
    const int y1 = destination.y1 >= target.height ? target.height - 1 : destination.y1;
    if (x1 < x0 || y1 < y0) return false;
    const int width = x1 - x0 + 1;

    std::vector<std::int32_t> columns(static_cast<std::size_t>(width));
    bool contiguous = true;
    for (int i = 0; i < width; ++i) {
        columns[i] = static_cast<std::int32_t>(pictureIndex(x0 + i, frame.originX, frame.zoom,
                                                            placement.left, placement.resolutionX,
                                                            picture.width));
        if (i > 0 && columns[i] != columns[i - 1] + 1) contiguous = false;
    }

    std::int64_t previousRow = -1;
    std::uint32_t* previousLine = nullptr;
    for (int y = y0; y <= y1; ++y) {
        const std::int64_t row = pictureIndex(y, frame.originY, frame.zoom, placement.top,
                                              placement.resolutionY, picture.height);
        std::uint32_t* line = target.pixels + static_cast<std::ptrdiff_t>(y) * target.stride + x0;
        if (row == previousRow && previousLine != nullptr) {
            std::memcpy(line, previousLine, sizeof(std::uint32_t) * width);
        } else {
            const std::uint32_t* source =
                picture.pixels + static_cast<std::ptrdiff_t>(row) * picture.stride;
            if (contiguous) {
                std::memcpy(line, source + columns[0], sizeof(std::uint32_t) * width);
            } else {
                for (int i = 0; i < width; ++i) line[i] = source[columns[i]];
            }
        }
        previousRow = row;
        previousLine = line;
    }
    return true;
}

bool composeThroughModel(PixelPlane& target, const ScreenRect& destination,
                         const PixelPlane& picture, const georef::PictureModel& model,
                         const ViewFrame& frame) {
    if (target.pixels == nullptr || picture.pixels == nullptr || picture.width <= 0 ||
        picture.height <= 0 || frame.zoom <= 0)
        return false;
    const int x0 = destination.x0 < 0 ? 0 : destination.x0;
    const int y0 = destination.y0 < 0 ? 0 : destination.y0;
    const int x1 = destination.x1 >= target.width ? target.width - 1 : destination.x1;
    const int y1 = destination.y1 >= target.height ? target.height - 1 : destination.y1;
    if (x1 < x0 || y1 < y0) return false;

    // Grid columns fixed to the world: display x + origin on multiples of the step.
    const std::int64_t firstX = floorToStep(x0 + frame.originX) - frame.originX;
    const std::int64_t firstY = floorToStep(y0 + frame.originY) - frame.originY;
    const std::size_t columns = static_cast<std::size_t>((x1 - firstX) / modelGridStep + 2);
    std::vector<GridPoint> top(columns), bottom(columns);
    for (std::size_t k = 0; k < columns; ++k)
        top[k] =
            gridPoint(model, frame, firstX + static_cast<std::int64_t>(k) * modelGridStep, firstY);
    constexpr double inverseStep = 1.0 / modelGridStep;
    for (std::int64_t cy = firstY; cy <= y1; cy += modelGridStep) {
        for (std::size_t k = 0; k < columns; ++k)
            bottom[k] =
                gridPoint(model, frame, firstX + static_cast<std::int64_t>(k) * modelGridStep,
                          cy + modelGridStep);
        const int ya = static_cast<int>(cy < y0 ? y0 : cy);
        const int yb = static_cast<int>(cy + modelGridStep - 1 > y1 ? y1 : cy + modelGridStep - 1);
        for (int y = ya; y <= yb; ++y) {
            const double t = static_cast<double>(y - cy) * inverseStep;
            std::uint32_t* line = target.pixels + static_cast<std::ptrdiff_t>(y) * target.stride;
            for (std::size_t k = 0; k + 1 < columns; ++k) {
                const GridPoint& a = top[k];
                const GridPoint& b = top[k + 1];
                const GridPoint& c = bottom[k];
                const GridPoint& d = bottom[k + 1];
                if (!a.valid || !b.valid || !c.valid || !d.valid) continue;
                const std::int64_t cx = firstX + static_cast<std::int64_t>(k) * modelGridStep;
                const int xa = static_cast<int>(cx < x0 ? x0 : cx);
                const int xb =
                    static_cast<int>(cx + modelGridStep - 1 > x1 ? x1 : cx + modelGridStep - 1);
                if (xb < xa) continue;
                const double ul = a.u + (c.u - a.u) * t, vl = a.v + (c.v - a.v) * t;
                const double ur = b.u + (d.u - b.u) * t, vr = b.v + (d.v - b.v) * t;
                sampleRow(line, xa, xb, cx, ul, vl, (ur - ul) * inverseStep,
                          (vr - vl) * inverseStep, picture);
            }
        }
        std::swap(top, bottom);
    }
    return true;
}

} // namespace tavlo
