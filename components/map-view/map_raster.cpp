// Sampling a map's picture into the view, and when a stretched copy of it is worth keeping.
#include "map_raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "georef/picture_model.h"
#include "picture_runs.h"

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

std::int64_t floorTo(std::int64_t value, std::int64_t step) {
    std::int64_t q = value / step;
    if (value % step != 0 && value < 0) --q;
    return q * step;
}

// The world position of pixel p of a plane with ratio pixels a side to a display pixel, the
// origin counted in the plane's pixels; one expression everywhere, so that a plane of ratio 2
// and one of ratio 1 at half the zoom meet the very same positions.
double worldOf(std::int64_t p, std::int64_t origin, std::int64_t zoom, int ratio) {
    // In 64 bits where the product fits (the world does), which converts far quicker.
    std::int64_t world = 0;
    if (!__builtin_add_overflow(p, origin, &world) && !__builtin_mul_overflow(world, zoom, &world))
        return static_cast<double>(world) / ratio;
    return static_cast<double>((static_cast<__int128>(p) + origin) * zoom) / ratio;
}

// The picture positions of the grid points (gx[i], gy[i]) in one call to the model.
// The frame is in the target's pixels, ratio of them a side to a display pixel.
void gridPoints(const georef::PictureModel& model, const ViewFrame& frame, int ratio,
                int denominator, const std::int64_t* gx, const std::int64_t* gy, std::size_t n,
                std::vector<double>& xs, std::vector<double>& ys, GridPoint* out) {
    xs.resize(n);
    ys.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        xs[i] = worldOf(gx[i], frame.originX, frame.zoom, ratio);
        ys[i] = worldOf(gy[i], frame.originY, frame.zoom, ratio);
    }
    model.picturesOfWorld(xs.data(), ys.data(), n);
    for (std::size_t i = 0; i < n; ++i) {
        // Within 2^30 pixels, so that the fixed-point steps below cannot overflow.
        out[i].valid = std::fabs(xs[i]) < 1e9 && std::fabs(ys[i]) < 1e9;
        out[i].u = xs[i] / denominator;
        out[i].v = ys[i] / denominator;
    }
}

// A position of 2.5 is stored as 2.5 times this, and shifting right by 32 gives pixel 2. The limit
// of 1e9 in gridRow keeps the product near 4.3e18, below the 9.2e18 that 64 signed bits hold.
constexpr double fixedOne = 4294967296.0; // 32 fraction bits

// Where pixel (x, y) of a frame that is being kept goes; null when none is kept.
std::uint32_t* keptAt(ModelFrameCopy* copy, int y, int x) {
    if (copy == nullptr) return nullptr;
    const ScreenRect& area = copy->area;
    return copy->pixels.data() + static_cast<std::ptrdiff_t>(y - area.y0) * area.width() +
           (x - area.x0);
}

// Notes a run of a kept frame, joined to the one before where it goes on from it.
void keepRun(ModelFrameCopy* copy, int y, int xa, int xb) {
    if (copy == nullptr || xb < xa) return;
    if (!copy->runs.empty()) {
        ModelFrameCopy::Run& last = copy->runs.back();
        if (last.y == y && last.x1 + 1 == xa) {
            last.x1 = xb;
            return;
        }
    }
    copy->runs.push_back(ModelFrameCopy::Run{y, xa, xb});
}

// Sets pixels xa to xb of a line to the background, if there is one: byte by byte where its
// bytes are all alike (white, black), which is far quicker.
void fillLine(std::uint32_t* line, int xa, int xb, const std::uint32_t* background) {
    if (background == nullptr || xa > xb) return;
    const std::uint32_t b = *background;
    if (b == (b & 0xFF) * 0x01010101u)
        std::memset(line + xa, static_cast<int>(b & 0xFF),
                    sizeof(std::uint32_t) * static_cast<std::size_t>(xb - xa + 1));
    else std::fill(line + xa, line + xb + 1, b);
}

// Puts a kept frame's runs back within the cut (in order of rows, and of columns in a row),
// the background between them.
void copyBack(const ModelFrameCopy& copy, PixelPlane& target, const ScreenRect& cut,
              const std::uint32_t* background) {
    const ScreenRect& area = copy.area;
    auto run = copy.runs.begin();
    for (int y = cut.y0; y <= cut.y1; ++y) {
        std::uint32_t* line = target.pixels + static_cast<std::ptrdiff_t>(y) * target.stride;
        int filled = cut.x0; // the first pixel of the line not yet set
        while (run != copy.runs.end() && run->y < y) ++run;
        for (; run != copy.runs.end() && run->y == y; ++run) {
            const int xa = std::max(run->x0, cut.x0), xb = std::min(run->x1, cut.x1);
            if (xb < xa) continue;
            fillLine(line, filled, xa - 1, background);
            std::memcpy(line + xa,
                        copy.pixels.data() +
                            static_cast<std::ptrdiff_t>(y - area.y0) * area.width() +
                            (xa - area.x0),
                        sizeof(std::uint32_t) * static_cast<std::size_t>(xb - xa + 1));
            filled = xb + 1;
        }
        fillLine(line, filled, cut.x1, background);
    }
}

// Display pixels xa to xb of a line, picture positions (fixed point) from (u, v) by (du, dv)
// a pixel. Inside: every position lies within the picture, so the run needs no cut.
void sampleRow(std::uint32_t* line, int y, int xa, int xb, std::int64_t u, std::int64_t v,
               std::int64_t du, std::int64_t dv, const PixelPlane& picture, bool inside,
               ModelFrameCopy* copy) {
    FixedRun run{u, v, du, dv};
    int first = 0, last = xb - xa;
    if (!inside && !runOnPicture(run, last, picture.width, picture.height, &first, &last)) return;
    run.u += first * du;
    run.v += first * dv;
    sampleRun(line + xa + first, keptAt(copy, y, xa + first), last - first + 1, run, picture.pixels,
              picture.stride);
    keepRun(copy, y, xa + first, xa + last);
}

// Bilinear interpolation keeps a cell's positions within the hull of its corners: when all
// four are inside the picture (with room for the fixed point's rounding), so is every pixel.
bool cellInside(const GridPoint* corners[4], const PixelPlane& picture) {
    // About 4.3 million units of the fixed point, far more than what truncating the start and the
    // step can add up to across a cell.
    constexpr double margin = 1e-3;
    for (int i = 0; i < 4; ++i) {
        const GridPoint& p = *corners[i];
        // Written as a negated "all hold" so that a NaN corner also counts as outside.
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
    // Every point is compared with the first row's u in its column and the first column's v in its
    // row. One invalid point or one larger difference sends the whole grid down the general path.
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
        // Never negative, as first is the grid position at or before from. The grid must also have
        // a point beyond to, because at[cell + 1] is read for the last position;
        // composeThroughModel sizes it so.
        const std::int64_t offset = i - first;
        const std::size_t cell = static_cast<std::size_t>(offset / modelGridStep);
        const double t = static_cast<double>(offset % modelGridStep) / modelGridStep;
        // Halfway between grid points at 10 and 26 the position is 18.
        const double position = at[cell] + (at[cell + 1] - at[cell]) * t;
        // Floor, not a cast, which would turn -0.5 into pixel 0 instead of outside. The range is
        // tested while still a double, so only values that fit are converted.
        const double index = std::floor(position);
        out[static_cast<std::size_t>(i - from)] =
            index >= 0 && index < limit ? static_cast<std::int32_t>(index) : -1;
    }
}

void sampleSeparable(PixelPlane& target, int x0, int y0, int x1, int y1, std::int64_t firstX,
                     std::int64_t firstY, const Grid& grid, const PixelPlane& picture,
                     const std::uint32_t* background) {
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
    const auto lineAt = [&](int y) {
        return target.pixels + static_cast<std::ptrdiff_t>(y) * target.stride;
    };
    if (first > last) {
        for (int y = y0; y <= y1; ++y) fillLine(lineAt(y), x0, x1, background);
        return;
    }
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
            fillLine(lineAt(y), x0, x1, background);
            previousRow = -1;
            continue;
        }
        fillLine(lineAt(y), x0, x0 + first - 1, background);
        fillLine(lineAt(y), x0 + last + 1, x1, background);
        if (gaps) fillLine(lineAt(y), x0 + first, x0 + last, background);
        std::uint32_t* line = lineAt(y) + x0 + first;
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

// Picture positions along a row of an affine model are exact from a start in doubles, then
// stepped in fixed point; the starts lie on blocks of this many target pixels fixed to the
// world, so that a part redrawn matches the whole and the steps' rounding stays far below a
// pixel (1024 steps of at most 2^-33 pixel).
constexpr int affineBlock = 1024;

std::int64_t toFixed(double position) {
    return static_cast<std::int64_t>(std::floor(position * fixedOne));
}

// Narrows the steps k (positions p + k dp, inverse 1 / dp) to those within a thousandth of a
// pixel around 0 .. limit: room for the fixed point's rounding (below 2^-22 pixel over a
// block), which the exact cut then takes away. False when none is.
bool stepsNear(double p, double dp, double inverse, double limit, double* lo, double* hi) {
    constexpr double room = 1e-3;
    if (dp == 0) return p > -room && p < limit + room;
    double a = (-room - p) * inverse, b = (limit + room - p) * inverse;
    if (a > b) std::swap(a, b);
    if (a > *lo) *lo = a;
    if (b < *hi) *hi = b;
    return *lo <= *hi;
}

// A map whose model is affine without a projection, row by row: the rows' positions step
// exactly along a line, so they need no grid. False when a pixel steps over more picture
// than fixed point holds (a picture of less than a display pixel), for the grid to draw.
bool composeAffine(PixelPlane& target, int x0, int y0, int x1, int y1, const PixelPlane& picture,
                   const georef::Affine& m, const ViewFrame& frame, int ratio, int denominator,
                   ModelFrameCopy* copy, const std::uint32_t* background) {
    const double perPixel = static_cast<double>(frame.zoom) / ratio;
    const double du = m.a * perPixel / denominator, dv = m.d * perPixel / denominator;
    // Below 2^16 pixels a step, a run of a block stays within 63 bits from any start inside
    // 2^30 pixels.
    constexpr double largestStep = 1 << 16;
    if (!(std::fabs(du) < largestStep && std::fabs(dv) < largestStep)) return false;
    const std::int64_t fixedU = std::llround(du * fixedOne), fixedV = std::llround(dv * fixedOne);
    // The blocks a row crosses, and their start's share of the position, the same on every row.
    struct Block {
        std::int64_t x;
        double u, v;
    };
    Block blocks[8];
    int blockCount = 0;
    const std::int64_t firstBlock = floorTo(x0 + frame.originX, affineBlock) - frame.originX;
    if ((x1 - firstBlock) / affineBlock >= 8) return false; // no surface is that wide
    for (std::int64_t block = firstBlock; block <= x1; block += affineBlock) {
        const double wx = worldOf(block, frame.originX, frame.zoom, ratio);
        blocks[blockCount++] = Block{block, m.a * wx, m.d * wx};
    }
    const double inverseDenominator = 1.0 / denominator;
    // A row that crosses a picture row every few pixels, a pixel or more of the picture to
    // each, meets memory that no prefetcher foresees: the picture under the row two ahead is
    // fetched while this one is sampled.
    const bool crossesRows = std::fabs(dv) > 1.0 / 8 && du * du + dv * dv >= 0.5;
    const std::int64_t aheadU = std::llround(2 * m.b * perPixel / denominator * fixedOne);
    const std::int64_t aheadV = std::llround(2 * m.e * perPixel / denominator * fixedOne);
    const double inverseU = du != 0 ? 1 / du : 0, inverseV = dv != 0 ? 1 / dv : 0;
    const auto pictureWidth = static_cast<std::uint64_t>(picture.width);
    const auto pictureHeight = static_cast<std::uint64_t>(picture.height);
    for (int y = y0; y <= y1; ++y) {
        const double wy = worldOf(y, frame.originY, frame.zoom, ratio);
        const double rowU = m.b * wy + m.c, rowV = m.e * wy + m.f;
        std::uint32_t* line = target.pixels + static_cast<std::ptrdiff_t>(y) * target.stride;
        int filled = x0; // the first pixel of the line not yet set
        for (int b = 0; b < blockCount; ++b) {
            const Block& block = blocks[b];
            const double ub = (block.u + rowU) * inverseDenominator;
            const double vb = (block.v + rowV) * inverseDenominator;
            double lo = 0, hi = affineBlock - 1;
            if (!stepsNear(ub, du, inverseU, picture.width, &lo, &hi) ||
                !stepsNear(vb, dv, inverseV, picture.height, &lo, &hi))
                continue;
            // The run starts at the block's first pixel near the picture, found from the
            // model alone, so that a part redrawn starts where the whole did.
            const std::int64_t skip = static_cast<std::int64_t>(std::ceil(lo));
            const std::int64_t start = block.x + skip;
            const std::int64_t end = block.x + static_cast<std::int64_t>(std::floor(hi));
            const double us = ub + static_cast<double>(skip) * du;
            const double vs = vb + static_cast<double>(skip) * dv;
            if (!(std::fabs(us) < 1e9 && std::fabs(vs) < 1e9)) continue;
            FixedRun run{toFixed(us), toFixed(vs), fixedU, fixedV};
            // The run's ends lie a step or two from the picture's edges, unless the steps are
            // tiny beside the room left for rounding: then the exact cut finds them.
            int first = 0, last = static_cast<int>(end - start);
            const auto on = [&](int k) {
                return static_cast<std::uint64_t>((run.u + k * fixedU) >> 32) < pictureWidth &&
                       static_cast<std::uint64_t>((run.v + k * fixedV) >> 32) < pictureHeight;
            };
            constexpr int walk = 8;
            for (int n = 0; n < walk && first <= last && !on(first); ++n) ++first;
            for (int n = 0; n < walk && last >= first && !on(last); --last) ++n;
            if (first <= last && !(on(first) && on(last)) &&
                !runOnPicture(run, static_cast<int>(end - start), picture.width, picture.height,
                              &first, &last))
                continue;
            if (first > last) continue;
            const std::int64_t xa = std::max<std::int64_t>(start + first, x0);
            const std::int64_t xb = std::min<std::int64_t>(start + last, x1);
            if (xa > xb) continue;
            run.u += (xa - start) * fixedU;
            run.v += (xa - start) * fixedV;
            const int from = static_cast<int>(xa), to = static_cast<int>(xb);
            if (crossesRows)
                prefetchRun(FixedRun{run.u + aheadU, run.v + aheadV, fixedU, fixedV}, to - from + 1,
                            8, picture.pixels, picture.stride, picture.width, picture.height);
            fillLine(line, filled, from - 1, background);
            sampleRun(line + from, keptAt(copy, y, from), to - from + 1, run, picture.pixels,
                      picture.stride);
            keepRun(copy, y, from, to);
            filled = to + 1;
        }
        fillLine(line, filled, x1, background);
    }
    return true;
}

// Every this many grid points a side, and on the grid's last row and column, a projected
// model's separable guess is checked against the model itself.
constexpr int checkEvery = 4;

bool checked(std::int64_t gridIndex, std::size_t at, std::size_t count) {
    std::int64_t r = gridIndex % checkEvery;
    if (r < 0) r += checkEvery;
    return r == 0 || at + 1 == count;
}

// The sampling grid. A projected north-up map is mostly separable (Mercator and its kin):
// then the first row and the first column give every point, which a sparse set of points
// evaluated in full confirms; otherwise, or when the check finds a difference, every point is
// asked of the model.
void fillGrid(ModelGridCache& c, const georef::PictureModel& model, const ViewFrame& frame) {
    const std::size_t rows = c.rows, columns = c.columns;
    if (c.grid.size() != rows) c.grid.resize(rows);
    for (std::vector<GridPoint>& row : c.grid) row.resize(columns);
    std::vector<std::int64_t> gx, gy;
    std::vector<double> xs, ys;
    const auto gridX = [&](std::size_t k) {
        return c.firstX + static_cast<std::int64_t>(k) * modelGridStep;
    };
    const auto gridY = [&](std::size_t j) {
        return c.firstY + static_cast<std::int64_t>(j) * modelGridStep;
    };
    const auto evaluateRow = [&](std::size_t j) {
        gx.resize(columns);
        gy.assign(columns, gridY(j));
        for (std::size_t k = 0; k < columns; ++k) gx[k] = gridX(k);
        gridPoints(model, frame, c.ratio, c.denominator, gx.data(), gy.data(), columns, xs, ys,
                   c.grid[j].data());
    };
    evaluateRow(0);
    bool guess = model.projected() && rows > 1;
    if (guess) {
        // The first column, then the check points.
        std::vector<GridPoint> column(rows);
        gx.assign(rows, gridX(0));
        gy.resize(rows);
        for (std::size_t j = 0; j < rows; ++j) gy[j] = gridY(j);
        gridPoints(model, frame, c.ratio, c.denominator, gx.data(), gy.data(), rows, xs, ys,
                   column.data());
        gx.clear();
        gy.clear();
        std::vector<std::pair<std::size_t, std::size_t>> at;
        const std::int64_t rowIndex = (c.firstY + frame.originY) / modelGridStep;
        const std::int64_t columnIndex = (c.firstX + frame.originX) / modelGridStep;
        for (std::size_t j = 1; j < rows; ++j) {
            if (!checked(rowIndex + static_cast<std::int64_t>(j), j, rows)) continue;
            for (std::size_t k = 1; k < columns; ++k) {
                if (!checked(columnIndex + static_cast<std::int64_t>(k), k, columns)) continue;
                gx.push_back(gridX(k));
                gy.push_back(gridY(j));
                at.emplace_back(j, k);
            }
        }
        std::vector<GridPoint> exact(at.size());
        gridPoints(model, frame, c.ratio, c.denominator, gx.data(), gy.data(), at.size(), xs, ys,
                   exact.data());
        constexpr double tolerance = 1e-6; // picture pixels
        const std::vector<GridPoint>& top = c.grid[0];
        for (std::size_t i = 0; guess && i < at.size(); ++i) {
            const GridPoint& p = exact[i];
            guess = p.valid && top[at[i].second].valid && column[at[i].first].valid &&
                    std::fabs(p.u - top[at[i].second].u) <= tolerance &&
                    std::fabs(p.v - column[at[i].first].v) <= tolerance;
        }
        for (std::size_t j = 0; guess && j < rows; ++j) guess = column[j].valid;
        for (std::size_t k = 0; guess && k < columns; ++k) guess = top[k].valid;
        if (guess) {
            for (std::size_t j = 1; j < rows; ++j)
                for (std::size_t k = 0; k < columns; ++k)
                    c.grid[j][k] = GridPoint{top[k].u, column[j].v, true};
            c.separable = true;
            return;
        }
    }
    for (std::size_t j = 1; j < rows; ++j) evaluateRow(j);
    c.separable = separable(c.grid);
}

} // namespace

bool scaledPictureSize(std::int64_t pictureWidth, std::int64_t pictureHeight,
                       const PicturePlacement& placement, std::int64_t zoom, int* width,
                       int* height) {
    if (zoom <= 0) return false;
    // Multiplied before dividing, in 128 bits, so neither precision nor range is lost: 3000 pixels
    // of 10 world units at zoom 40 give 750. The result is rounded down and may be 0, which
    // keepScaledPicture refuses.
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
    // The area test alone would let long thin copies through: 20000 by 100 is smaller than a 1920
    // by 1080 display but too long on one side.
    if (scaledWidth > 16384 || scaledHeight > 16384) return false;
    const long long area = static_cast<long long>(scaledWidth) * scaledHeight;
    const long long display = static_cast<long long>(displayWidth) * displayHeight;
    // Up to four displays' worth of pixels: for 1920 by 1080 that is 8294400, so a copy of 3840 by
    // 2160 is just kept.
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
                         const ViewFrame& displayFrame, ModelGridCache* cache, ModelFrameCopy* kept,
                         int denominator, std::uint64_t serial, const std::uint32_t* background) {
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
    const std::int64_t firstX = floorTo(x0 + frame.originX, modelGridStep) - frame.originX;
    const std::int64_t firstY = floorTo(y0 + frame.originY, modelGridStep) - frame.originY;
    const std::size_t columns = static_cast<std::size_t>((x1 - firstX) / modelGridStep + 2);
    const std::size_t rows = static_cast<std::size_t>((y1 - firstY) / modelGridStep + 2);
    if (kept != nullptr && kept->valid && kept->model == &model &&
        kept->frame.originX == frame.originX && kept->frame.originY == frame.originY &&
        kept->frame.zoom == frame.zoom && kept->ratio == ratio &&
        kept->denominator == denominator && kept->picture == picture.pixels &&
        kept->pictureWidth == picture.width && kept->pictureHeight == picture.height &&
        kept->pictureStride == picture.stride && kept->serial == serial && kept->area.x0 <= x0 &&
        kept->area.y0 <= y0 && kept->area.x1 >= x1 && kept->area.y1 >= y1) {
        copyBack(*kept, target, cut, background);
        return true;
    }
    ModelFrameCopy* keep = nullptr;
    if (kept != nullptr) {
        kept->valid = false;
        kept->area = cut;
        kept->pixels.resize(static_cast<std::size_t>(cut.width()) * cut.height());
        kept->runs.clear();
        keep = kept;
    }
    const auto keptWhole = [&] {
        if (keep == nullptr) return;
        keep->model = &model;
        keep->frame = frame;
        keep->ratio = ratio;
        keep->denominator = denominator;
        keep->picture = picture.pixels;
        keep->pictureWidth = picture.width;
        keep->pictureHeight = picture.height;
        keep->pictureStride = picture.stride;
        keep->serial = serial;
        keep->valid = true;
    };
    if (!model.projected() && composeAffine(target, x0, y0, x1, y1, picture, model.planeToPicture(),
                                            frame, ratio, denominator, keep, background)) {
        keptWhole();
        return true;
    }
    ModelGridCache local;
    ModelGridCache& c = cache != nullptr ? *cache : local;
    if (c.model != &model || c.frame.originX != frame.originX || c.frame.originY != frame.originY ||
        c.frame.zoom != frame.zoom || c.ratio != ratio || c.firstX != firstX ||
        c.firstY != firstY || c.columns != columns || c.rows != rows ||
        c.denominator != denominator) {
        c.model = nullptr;
        c.frame = frame;
        c.ratio = ratio;
        c.firstX = firstX;
        c.firstY = firstY;
        c.columns = columns;
        c.rows = rows;
        c.denominator = denominator;
        fillGrid(c, model, frame);
        c.model = &model;
    }
    const Grid& grid = c.grid;
    if (c.separable) {
        // Its rows are copies already: nothing is kept.
        if (kept != nullptr) *kept = ModelFrameCopy{};
        sampleSeparable(target, x0, y0, x1, y1, firstX, firstY, grid, picture, background);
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
            // Cells sample parts of the line: the background goes first.
            fillLine(line, x0, x1, background);
            for (std::size_t k = 0; k + 1 < columns; ++k) {
                if (!usable[k]) continue;
                const std::int64_t cx = firstX + static_cast<std::int64_t>(k) * modelGridStep;
                const int xa = static_cast<int>(cx < x0 ? x0 : cx);
                const int xb =
                    static_cast<int>(cx + modelGridStep - 1 > x1 ? x1 : cx + modelGridStep - 1);
                if (xb < xa) continue;
                const std::int64_t du = (fu[k + 1] - fu[k]) / modelGridStep;
                const std::int64_t dv = (fv[k + 1] - fv[k]) / modelGridStep;
                sampleRow(line, y, xa, xb, fu[k] + du * (xa - cx), fv[k] + dv * (xa - cx), du, dv,
                          picture, inside[k] != 0, keep);
            }
        }
    }
    keptWhole();
    return true;
}

} // namespace tavlo
