// Sampling a map's picture into the view, and when a stretched copy of it is worth keeping.
#include "map_raster.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "georef/picture_model.h"

namespace tavlo {
namespace {

// floor(((d / ratio + origin) * zoom - start) / resolution), in 128 bits so that no origin
// overflows: d is a pixel of a plane with ratio pixels a side to a display pixel.
std::int64_t pictureIndex(std::int64_t d, std::int64_t origin, std::int64_t zoom,
                          std::int64_t start, std::int64_t resolution, int limit, int ratio) {
    const __int128 world =
        (static_cast<__int128>(origin) * ratio + d) * zoom - static_cast<__int128>(start) * ratio;
    const __int128 step = static_cast<__int128>(resolution) * ratio;
    __int128 index = world / step;
    if (world < 0 && index * step != world) --index;
    if (index < 0) return 0;
    if (index >= limit) return limit - 1;
    return static_cast<std::int64_t>(index);
}

// The destination (display pixels) cut to the target, in the target's pixels.
ScreenRect clipped(const ScreenRect& destination, const PixelPlane& target) {
    const int r = target.ratio;
    const int width = target.width / r, height = target.height / r;
    const ScreenRect cut{destination.x0 < 0 ? 0 : destination.x0,
                         destination.y0 < 0 ? 0 : destination.y0,
                         destination.x1 >= width ? width - 1 : destination.x1,
                         destination.y1 >= height ? height - 1 : destination.y1};
    if (cut.x1 < cut.x0 || cut.y1 < cut.y0) return cut;
    return ScreenRect{cut.x0 * r, cut.y0 * r, cut.x1 * r + r - 1, cut.y1 * r + r - 1};
}

using GridPoint = ModelGridPoint;

std::int64_t floorToStep(std::int64_t value) {
    std::int64_t q = value / modelGridStep;
    if (value % modelGridStep != 0 && value < 0) --q;
    return q * modelGridStep;
}

// The picture positions of a row of grid points, columns firstX + k * step, in one call to
// the model.
// The frame is in the target's pixels, ratio of them a side to a display pixel.
void gridRow(const georef::PictureModel& model, const ViewFrame& frame, int ratio,
             std::int64_t firstX, std::int64_t y, int denominator, std::vector<double>& xs,
             std::vector<double>& ys, std::vector<GridPoint>& row) {
    const double wy =
        static_cast<double>((static_cast<__int128>(y) + frame.originY) * frame.zoom) / ratio;
    for (std::size_t k = 0; k < row.size(); ++k) {
        const std::int64_t x = firstX + static_cast<std::int64_t>(k) * modelGridStep;
        xs[k] =
            static_cast<double>((static_cast<__int128>(x) + frame.originX) * frame.zoom) / ratio;
        ys[k] = wy;
    }
    model.picturesOfWorld(xs.data(), ys.data(), row.size());
    for (std::size_t k = 0; k < row.size(); ++k) {
        // Within 2^30 pixels, so that the fixed-point steps below cannot overflow.
        row[k].valid = std::fabs(xs[k]) < 1e9 && std::fabs(ys[k]) < 1e9;
        row[k].u = xs[k] / denominator;
        row[k].v = ys[k] / denominator;
    }
}

constexpr double fixedOne = 4294967296.0; // 32 fraction bits

// Display pixels xa to xb of a line, picture positions (fixed point) from (u, v) by (du, dv)
// a pixel. Inside: every position lies within the picture, so the pixels need no check.
void sampleRow(std::uint32_t* line, int xa, int xb, std::int64_t u, std::int64_t v, std::int64_t du,
               std::int64_t dv, const PixelPlane& picture, bool inside) {
    const std::uint32_t* pixels = picture.pixels;
    const std::ptrdiff_t stride = picture.stride;
    if (inside) {
        for (int x = xa; x <= xb; ++x, u += du, v += dv)
            line[x] = pixels[(v >> 32) * stride + (u >> 32)];
        return;
    }
    const auto w = static_cast<std::uint64_t>(picture.width);
    const auto h = static_cast<std::uint64_t>(picture.height);
    for (int x = xa; x <= xb; ++x, u += du, v += dv) {
        const std::int64_t iu = u >> 32, iv = v >> 32;
        if (static_cast<std::uint64_t>(iu) < w && static_cast<std::uint64_t>(iv) < h)
            line[x] = pixels[iv * stride + iu];
    }
}

// Bilinear interpolation keeps a cell's positions within the hull of its corners: when all
// four are inside the picture (with room for the fixed point's rounding), so is every pixel.
bool cellInside(const GridPoint* corners[4], const PixelPlane& picture) {
    constexpr double margin = 1e-3;
    for (int i = 0; i < 4; ++i) {
        const GridPoint& p = *corners[i];
        if (!(p.u >= margin && p.v >= margin && p.u < picture.width - margin &&
              p.v < picture.height - margin))
            return false;
    }
    return true;
}

using Grid = std::vector<std::vector<GridPoint>>;

// Whether picture columns follow display columns alone and picture rows display rows alone
// (north-up maps in longitude/latitude or Mercator): then each column's and each row's picture
// position is worked out once, and equal rows are copied.
bool separable(const Grid& grid) {
    constexpr double tolerance = 1e-6; // picture pixels
    for (const std::vector<GridPoint>& row : grid) {
        for (std::size_t k = 0; k < row.size(); ++k) {
            const GridPoint& p = row[k];
            if (!p.valid || std::fabs(p.u - grid[0][k].u) > tolerance ||
                std::fabs(p.v - row[0].v) > tolerance)
                return false;
        }
    }
    return true;
}

// A picture index for each display position from first on, linear between grid points;
// -1 where it falls outside 0 .. limit - 1.
void indicesAlong(std::vector<std::int32_t>& out, int from, int to, std::int64_t first,
                  const std::vector<double>& at, int limit) {
    out.resize(static_cast<std::size_t>(to - from + 1));
    for (int i = from; i <= to; ++i) {
        const std::int64_t offset = i - first;
        const std::size_t cell = static_cast<std::size_t>(offset / modelGridStep);
        const double t = static_cast<double>(offset % modelGridStep) / modelGridStep;
        const double position = at[cell] + (at[cell + 1] - at[cell]) * t;
        const double index = std::floor(position);
        out[static_cast<std::size_t>(i - from)] =
            index >= 0 && index < limit ? static_cast<std::int32_t>(index) : -1;
    }
}

void sampleSeparable(PixelPlane& target, int x0, int y0, int x1, int y1, std::int64_t firstX,
                     std::int64_t firstY, const Grid& grid, const PixelPlane& picture) {
    std::vector<double> us(grid[0].size()), vs(grid.size());
    for (std::size_t k = 0; k < us.size(); ++k) us[k] = grid[0][k].u;
    for (std::size_t j = 0; j < vs.size(); ++j) vs[j] = grid[j][0].v;
    std::vector<std::int32_t> columns, rows;
    indicesAlong(columns, x0, x1, firstX, us, picture.width);
    indicesAlong(rows, y0, y1, firstY, vs, picture.height);
    // The run of columns that lie on the picture, and whether they are one after another.
    int first = 0, last = static_cast<int>(columns.size()) - 1;
    while (first <= last && columns[static_cast<std::size_t>(first)] < 0) ++first;
    while (last >= first && columns[static_cast<std::size_t>(last)] < 0) --last;
    if (first > last) return;
    bool contiguous = true, gaps = false;
    for (int i = first; i <= last; ++i) {
        const std::int32_t c = columns[static_cast<std::size_t>(i)];
        if (c < 0) gaps = true;
        else if (i > first && c != columns[static_cast<std::size_t>(i - 1)] + 1) contiguous = false;
    }
    const int width = last - first + 1;
    std::int32_t previousRow = -1;
    std::uint32_t* previousLine = nullptr;
    for (int y = y0; y <= y1; ++y) {
        const std::int32_t row = rows[static_cast<std::size_t>(y - y0)];
        if (row < 0) {
            previousRow = -1;
            continue;
        }
        std::uint32_t* line =
            target.pixels + static_cast<std::ptrdiff_t>(y) * target.stride + x0 + first;
        if (row == previousRow) {
            std::memcpy(line, previousLine, sizeof(std::uint32_t) * width);
        } else {
            const std::uint32_t* source =
                picture.pixels + static_cast<std::ptrdiff_t>(row) * picture.stride;
            if (contiguous && !gaps) {
                std::memcpy(line, source + columns[static_cast<std::size_t>(first)],
                            sizeof(std::uint32_t) * width);
            } else {
                for (int i = 0; i < width; ++i) {
                    const std::int32_t c = columns[static_cast<std::size_t>(first + i)];
                    if (c >= 0) line[i] = source[c];
                }
            }
        }
        previousRow = row;
        previousLine = line;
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
    const ScreenRect cut = clipped(destination, target);
    const int x0 = cut.x0, y0 = cut.y0, x1 = cut.x1, y1 = cut.y1;
    if (x1 < x0 || y1 < y0) return false;
    const int width = x1 - x0 + 1;

    std::vector<std::int32_t> columns(static_cast<std::size_t>(width));
    bool contiguous = true;
    for (int i = 0; i < width; ++i) {
        columns[i] = static_cast<std::int32_t>(pictureIndex(x0 + i, frame.originX, frame.zoom,
                                                            placement.left, placement.resolutionX,
                                                            picture.width, target.ratio));
        if (i > 0 && columns[i] != columns[i - 1] + 1) contiguous = false;
    }

    std::int64_t previousRow = -1;
    std::uint32_t* previousLine = nullptr;
    for (int y = y0; y <= y1; ++y) {
        const std::int64_t row = pictureIndex(y, frame.originY, frame.zoom, placement.top,
                                              placement.resolutionY, picture.height, target.ratio);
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
                         const ViewFrame& displayFrame, ModelGridCache* cache, int denominator) {
    if (target.pixels == nullptr || picture.pixels == nullptr || picture.width <= 0 ||
        picture.height <= 0 || displayFrame.zoom <= 0 || denominator <= 0)
        return false;
    const ScreenRect cut = clipped(destination, target);
    const int x0 = cut.x0, y0 = cut.y0, x1 = cut.x1, y1 = cut.y1;
    if (x1 < x0 || y1 < y0) return false;
    // From here on in the target's pixels: the origin counts them, the world is divided by
    // the ratio where the grid asks the model.
    const int ratio = target.ratio;
    const ViewFrame frame{displayFrame.originX * ratio, displayFrame.originY * ratio,
                          displayFrame.zoom};

    // Grid columns fixed to the world: display x + origin on multiples of the step.
    const std::int64_t firstX = floorToStep(x0 + frame.originX) - frame.originX;
    const std::int64_t firstY = floorToStep(y0 + frame.originY) - frame.originY;
    const std::size_t columns = static_cast<std::size_t>((x1 - firstX) / modelGridStep + 2);
    const std::size_t rows = static_cast<std::size_t>((y1 - firstY) / modelGridStep + 2);
    ModelGridCache local;
    ModelGridCache& c = cache != nullptr ? *cache : local;
    if (c.model != &model || c.frame.originX != frame.originX || c.frame.originY != frame.originY ||
        c.frame.zoom != frame.zoom || c.ratio != ratio || c.firstX != firstX ||
        c.firstY != firstY || c.columns != columns || c.rows != rows ||
        c.denominator != denominator) {
        c.model = nullptr;
        c.grid.assign(rows, std::vector<GridPoint>(columns));
        std::vector<double> xs(columns), ys(columns);
        for (std::size_t j = 0; j < rows; ++j)
            gridRow(model, frame, ratio, firstX,
                    firstY + static_cast<std::int64_t>(j) * modelGridStep, denominator, xs, ys,
                    c.grid[j]);
        c.separable = separable(c.grid);
        c.model = &model;
        c.frame = frame;
        c.ratio = ratio;
        c.firstX = firstX;
        c.firstY = firstY;
        c.columns = columns;
        c.rows = rows;
        c.denominator = denominator;
    }
    const Grid& grid = c.grid;
    if (c.separable) {
        sampleSeparable(target, x0, y0, x1, y1, firstX, firstY, grid, picture);
        return true;
    }
    // Row by row: the fixed-point picture position at each grid column, from the grid rows
    // above and below, then each cell's pixels stepped in integers.
    constexpr double inverseStep = 1.0 / modelGridStep;
    std::vector<std::int64_t> fu(columns), fv(columns);
    std::vector<char> usable(columns > 0 ? columns - 1 : 0), inside(usable.size());
    for (std::size_t j = 0; j + 1 < rows; ++j) {
        const std::int64_t cy = firstY + static_cast<std::int64_t>(j) * modelGridStep;
        const std::vector<GridPoint>& top = grid[j];
        const std::vector<GridPoint>& bottom = grid[j + 1];
        for (std::size_t k = 0; k + 1 < columns; ++k) {
            usable[k] = top[k].valid && top[k + 1].valid && bottom[k].valid && bottom[k + 1].valid;
            const GridPoint* corners[4] = {&top[k], &top[k + 1], &bottom[k], &bottom[k + 1]};
            inside[k] = usable[k] && cellInside(corners, picture);
        }
        const int ya = static_cast<int>(cy < y0 ? y0 : cy);
        const int yb = static_cast<int>(cy + modelGridStep - 1 > y1 ? y1 : cy + modelGridStep - 1);
        for (int y = ya; y <= yb; ++y) {
            const double t = static_cast<double>(y - cy) * inverseStep;
            for (std::size_t k = 0; k < columns; ++k) {
                if (!top[k].valid || !bottom[k].valid) continue;
                fu[k] =
                    static_cast<std::int64_t>((top[k].u + (bottom[k].u - top[k].u) * t) * fixedOne);
                fv[k] =
                    static_cast<std::int64_t>((top[k].v + (bottom[k].v - top[k].v) * t) * fixedOne);
            }
            std::uint32_t* line = target.pixels + static_cast<std::ptrdiff_t>(y) * target.stride;
            for (std::size_t k = 0; k + 1 < columns; ++k) {
                if (!usable[k]) continue;
                const std::int64_t cx = firstX + static_cast<std::int64_t>(k) * modelGridStep;
                const int xa = static_cast<int>(cx < x0 ? x0 : cx);
                const int xb =
                    static_cast<int>(cx + modelGridStep - 1 > x1 ? x1 : cx + modelGridStep - 1);
                if (xb < xa) continue;
                const std::int64_t du = (fu[k + 1] - fu[k]) / modelGridStep;
                const std::int64_t dv = (fv[k + 1] - fv[k]) / modelGridStep;
                sampleRow(line, xa, xb, fu[k] + du * (xa - cx), fv[k] + dv * (xa - cx), du, dv,
                          picture, inside[k] != 0);
            }
        }
    }
    return true;
}

} // namespace tavlo
