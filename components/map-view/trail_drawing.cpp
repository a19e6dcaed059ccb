// Drawing the trail board: runs of a line out of view passed over by their bounds, the rest
// stepped pixel by pixel, so that a frame costs what its pixels do rather than what the track
// holds.
#include "trail_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "orvik/text.h"
#include "platform/draw.h"

namespace tavlo {
namespace {

constexpr int markHalf = 3;
// Lines go on a little past the area's edge so that their ends are not cut square.
constexpr int margin = 4;
struct Region {
    std::int64_t x0, y0, x1, y1;
    // Which side of the region a point lies beyond: bits left, right, above, below.
    int outcode(std::int64_t x, std::int64_t y) const {
        return (x < x0 ? 1 : 0) | (x > x1 ? 2 : 0) | (y < y0 ? 4 : 0) | (y > y1 ? 8 : 0);
    }
};

// Lines go straight into the surface's pixels, two display pixels square at each step, so
// that their cost is the pixels they cover however many points they have. On a surface of
// several device pixels a side to a display pixel they are stepped in device pixels, so that
// they are as sharp as the screen.
class LineDrawer {
public:
    LineDrawer(ViewState& state, const ScreenRect& area) : frame_(state.frame) {
        int bytesPerRow = 0;
        pixels_ = bitmapGetPixels(state.draw.surfaceBitmap, &bytesPerRow);
        stride_ = bytesPerRow / 4;
        ratio_ = std::max(1, bitmapGetPixelRatio(state.draw.surfaceBitmap));
        perUnit_ = ratio_ / static_cast<double>(frame_.zoom);
        originX_ = frame_.originX * ratio_;
        originY_ = frame_.originY * ratio_;
        PlatformSize size{};
        bitmapGetSize(state.draw.surfaceBitmap, &size);
        ScreenRect shown = area;
        if (shown.x1 >= size.width) shown.x1 = size.width - 1;
        if (shown.y1 >= size.height) shown.y1 = size.height - 1;
        if (shown.x0 < 0) shown.x0 = 0;
        if (shown.y0 < 0) shown.y0 = 0;
        area_ = ScreenRect{shown.x0 * ratio_, shown.y0 * ratio_, shown.x1 * ratio_ + ratio_ - 1,
                           shown.y1 * ratio_ + ratio_ - 1};
        // Points this far out still place their segments' visible parts exactly.
        const int out = margin * ratio_;
        region_ = Region{static_cast<std::int64_t>(area.x0) * ratio_ - out,
                         static_cast<std::int64_t>(area.y0) * ratio_ - out,
                         static_cast<std::int64_t>(area.x1) * ratio_ + ratio_ - 1 + out,
                         static_cast<std::int64_t>(area.y1) * ratio_ + ratio_ - 1 + out};
        world_ = Region{worldOf(region_.x0, originX_), worldOf(region_.y0, originY_),
                        worldOf(region_.x1 + 1, originX_), worldOf(region_.y1 + 1, originY_)};
    }

    bool usable() const {
        return pixels_ != nullptr && area_.x1 >= area_.x0 && area_.y1 >= area_.y0;
    }

    void draw(const tracks::TrailLine& line, PlatformColour colour) {
        colour_ = 0xFF000000u | colour;
        const std::size_t runs = line.boxes.size();
        bool joined = false;
        for (std::size_t run = 0; run < runs; ++run) {
            const tracks::WorldBox& box = line.boxes[run];
            if (box.x1 < world_.x0 || box.x0 > world_.x1 || box.y1 < world_.y0 ||
                box.y0 > world_.y1) {
                joined = false;
                continue;
            }
            std::size_t first = run * tracks::TrailLine::pointsPerBox;
            const std::size_t end =
                std::min(line.points.size(), first + tracks::TrailLine::pointsPerBox);
            if (!joined && first > 0) --first;
            for (std::size_t i = first; i < end; ++i) add(line.points[i], !joined && i == first);
            joined = true;
        }
        if (line.points.size() == 1) add(line.points.front(), true);
    }

private:
    // The world position of a surface pixel, held at the ends of the 64-bit range: a copy of the
    // world a turn away, seen whole, lies beyond it.
    std::int64_t worldOf(std::int64_t pixel, std::int64_t origin) const {
        const __int128 world =
            (static_cast<__int128>(pixel) + origin) * static_cast<__int128>(frame_.zoom) / ratio_;
        constexpr __int128 highest = std::numeric_limits<std::int64_t>::max();
        constexpr __int128 lowest = std::numeric_limits<std::int64_t>::min();
        return static_cast<std::int64_t>(std::clamp(world, lowest, highest));
    }

    void add(const tracks::WorldPoint& world, bool starts) {
        // A multiplication where the view divides: the same pixel but where a point lies on a
        // pixel's edge to within the double's precision.
        const std::int64_t x =
            static_cast<std::int64_t>(static_cast<double>(world.x) * perUnit_) - originX_;
        const std::int64_t y =
            static_cast<std::int64_t>(static_cast<double>(world.y) * perUnit_) - originY_;
        if (starts) {
            lastX_ = x;
            lastY_ = y;
            if (region_.outcode(x, y) == 0) plot(static_cast<int>(x), static_cast<int>(y));
            return;
        }
        if (x == lastX_ && y == lastY_) return;
        segment(lastX_, lastY_, x, y);
        lastX_ = x;
        lastY_ = y;
    }

    // The segment's part inside the region (Liang and Barsky), stepped pixel by pixel.
    void segment(std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by) {
        const int codeA = region_.outcode(ax, ay), codeB = region_.outcode(bx, by);
        if ((codeA & codeB) != 0) return;
        if ((codeA | codeB) == 0) {
            step(static_cast<int>(ax), static_cast<int>(ay), static_cast<int>(bx),
                 static_cast<int>(by));
            return;
        }
        double t0 = 0, t1 = 1;
        const double dx = static_cast<double>(bx - ax), dy = static_cast<double>(by - ay);
        const double p[4] = {-dx, dx, -dy, dy};
        const double q[4] = {
            static_cast<double>(ax - region_.x0), static_cast<double>(region_.x1 - ax),
            static_cast<double>(ay - region_.y0), static_cast<double>(region_.y1 - ay)};
        for (int k = 0; k < 4; ++k) {
            if (p[k] == 0) {
                if (q[k] < 0) return;
                continue;
            }
            const double t = q[k] / p[k];
            if (p[k] < 0) t0 = std::max(t0, t);
            else t1 = std::min(t1, t);
            if (t0 > t1) return;
        }
        step(static_cast<int>(std::lround(static_cast<double>(ax) + t0 * dx)),
             static_cast<int>(std::lround(static_cast<double>(ay) + t0 * dy)),
             static_cast<int>(std::lround(static_cast<double>(ax) + t1 * dx)),
             static_cast<int>(std::lround(static_cast<double>(ay) + t1 * dy)));
    }

    void step(int x, int y, int xEnd, int yEnd) {
        const int stepX = x < xEnd ? 1 : -1, stepY = y < yEnd ? 1 : -1;
        const int spanX = std::abs(xEnd - x), spanY = -std::abs(yEnd - y);
        int error = spanX + spanY;
        for (;;) {
            plot(x, y);
            if (x == xEnd && y == yEnd) return;
            const int twice = 2 * error;
            if (twice >= spanY) {
                error += spanY;
                x += stepX;
            }
            if (twice <= spanX) {
                error += spanX;
                y += stepY;
            }
        }
    }

    void plot(int x, int y) {
        const int side = 2 * ratio_;
        if (x < area_.x0 - side + 1 || y < area_.y0 - side + 1 || x > area_.x1 || y > area_.y1)
            return;
        // Each area draws only its own pixels: the view composes areas one by one.
        const int xa = std::max(x, area_.x0), xb = std::min(x + side - 1, area_.x1);
        for (int row = y; row < y + side; ++row) {
            if (row < area_.y0 || row > area_.y1) continue;
            std::uint32_t* line = pixels_ + static_cast<std::size_t>(row) * stride_;
            for (int column = xa; column <= xb; ++column) line[column] = colour_;
        }
    }

    const ViewFrame& frame_;
    int ratio_ = 1;
    double perUnit_ = 0;
    std::int64_t originX_ = 0, originY_ = 0; // in the surface's pixels
    ScreenRect area_;                        // in the surface's pixels
    Region region_{};
    Region world_{};
    std::uint32_t* pixels_ = nullptr;
    int stride_ = 0;
    std::uint32_t colour_ = 0;
    std::int64_t lastX_ = 0, lastY_ = 0;
};

void drawMarks(ViewState& state, const tracks::TrailLayer& layer, const Region& region,
               PlatformBrush* brush) {
    PlatformDc* dc = state.draw.surface;
    const ViewFrame& f = state.frame;
    for (const tracks::TrailMark& mark : layer.marks) {
        const std::int64_t x = mark.at.x / f.zoom - f.originX;
        const std::int64_t y = mark.at.y / f.zoom - f.originY;
        if (region.outcode(x, y) != 0) continue;
        const int px = static_cast<int>(x), py = static_cast<int>(y);
        const PlatformRect square{px - markHalf, py - markHalf, px + markHalf + 1,
                                  py + markHalf + 1};
        dcFillRect(dc, &square, brush);
        if (mark.name.empty()) continue;
        const std::u16string name = orvik::text::toUtf16(mark.name);
        dcTextOut(dc, px + markHalf + 3, py - markHalf - 2, name.c_str(),
                  static_cast<int>(name.size()));
    }
}

} // namespace

void drawTrailBoard(ViewState& state, const tracks::TrailBoard& board, const ScreenRect& area) {
    if (state.frame.zoom <= 0 || state.draw.surface == nullptr) return;
    PlatformDc* dc = state.draw.surface;
    const Region region{area.x0, area.y0, area.x1, area.y1};
    dcSelectFont(dc, state.draw.labelFont);
    dcSetTextColour(dc, openedTrailColour);
    dcSetBackMode(dc, backTransparent);
    LineDrawer lines(state, area);
    board.visit([&](const tracks::TrailLayer& layer) {
        const PlatformColour colour =
            layer.source.empty() ? recordedTrailColour : openedTrailColour;
        if (lines.usable()) {
            for (const tracks::TrailLine& line : layer.lines)
                lines.draw(line.forZoom(state.frame.zoom), colour);
        }
        if (state.draw.markBrush != nullptr) drawMarks(state, layer, region, state.draw.markBrush);
    });
}

void drawTrail(ViewState& state, const ScreenRect& area) {
    const auto* board =
        reinterpret_cast<const tracks::TrailBoard*>(readKey(state, config::tavloTrailBoard));
    if (board != nullptr) drawTrailBoard(state, *board, area);
}

} // namespace tavlo
