// Drawing the trail board: each line reduced to the display pixels it passes through, runs
// beyond one side of the area folded into one point, so that a frame costs what its pixels do
// rather than what the track holds.
#include "trail_drawing.h"

#include <vector>

#include "orvik/text.h"
#include "platform/draw.h"

namespace tavlo {
namespace {

constexpr int markHalf = 3;
// Lines go on a little past the area's edge so that their ends are not cut square.
constexpr int margin = 4;
// The most points one polyline call takes.
constexpr std::size_t chunk = 4096;

struct Region {
    std::int64_t x0, y0, x1, y1;
    // Which side of the region a point lies beyond: bits left, right, above, below.
    int outcode(std::int64_t x, std::int64_t y) const {
        return (x < x0 ? 1 : 0) | (x > x1 ? 2 : 0) | (y < y0 ? 4 : 0) | (y > y1 ? 8 : 0);
    }
};

// Display coordinates far outside the surface are clamped: they stay in line with the
// segment's direction well enough at the distance where they are drawn.
int clampDisplay(std::int64_t v) {
    constexpr std::int64_t limit = 1 << 24;
    return static_cast<int>(v < -limit ? -limit : v > limit ? limit : v);
}

class LineDrawer {
public:
    LineDrawer(PlatformDc* dc, const ViewFrame& frame, const Region& region)
        : dc_(dc), frame_(frame), region_(region) {
        points_.reserve(chunk);
    }

    void draw(const tracks::TrailLine& line) {
        points_.clear();
        haveLast_ = false;
        for (const tracks::WorldPoint& world : line.points) add(world);
        flush();
    }

private:
    void add(const tracks::WorldPoint& world) {
        const std::int64_t x = world.x / frame_.zoom - frame_.originX;
        const std::int64_t y = world.y / frame_.zoom - frame_.originY;
        const int code = region_.outcode(x, y);
        if (haveLast_) {
            if (x == lastX_ && y == lastY_) return;
            // Both beyond the same side: the segment between them cannot show, so the newer
            // point takes the older one's place.
            if ((code & lastCode_ & previousCode_) != 0 && points_.size() > 1) {
                points_.back() = PlatformPoint{clampDisplay(x), clampDisplay(y)};
                lastX_ = x;
                lastY_ = y;
                lastCode_ = code;
                return;
            }
        }
        if (points_.size() == chunk) {
            const PlatformPoint tail = points_.back();
            flush();
            points_.push_back(tail);
        }
        previousCode_ = haveLast_ ? lastCode_ : code;
        points_.push_back(PlatformPoint{clampDisplay(x), clampDisplay(y)});
        lastX_ = x;
        lastY_ = y;
        lastCode_ = code;
        haveLast_ = true;
    }

    void flush() {
        if (points_.size() == 1) points_.push_back(points_.front());
        if (points_.size() >= 2) dcPolyline(dc_, points_.data(), static_cast<int>(points_.size()));
        points_.clear();
    }

    PlatformDc* dc_;
    const ViewFrame& frame_;
    Region region_;
    std::vector<PlatformPoint> points_;
    bool haveLast_ = false;
    std::int64_t lastX_ = 0, lastY_ = 0;
    int lastCode_ = 0;
    int previousCode_ = 0;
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
    const Region region{area.x0 - margin, area.y0 - margin, area.x1 + margin, area.y1 + margin};
    PlatformPen* recordedPen = penCreate(penSolid, 2, recordedTrailColour);
    PlatformPen* openedPen = penCreate(penSolid, 2, openedTrailColour);
    PlatformBrush* markBrush = brushCreateSolid(openedTrailColour);
    PlatformPen* previous = dcSelectPen(dc, recordedPen);
    dcSelectFont(dc, state.draw.labelFont);
    dcSetTextColour(dc, openedTrailColour);
    dcSetBackMode(dc, backTransparent);
    LineDrawer lines(dc, state.frame, region);
    board.visit([&](const tracks::TrailLayer& layer) {
        dcSelectPen(dc, layer.source.empty() ? recordedPen : openedPen);
        for (const tracks::TrailLine& line : layer.lines) lines.draw(line);
        drawMarks(state, layer, region, markBrush);
    });
    dcSelectPen(dc, previous);
    penDelete(recordedPen);
    penDelete(openedPen);
    brushDelete(markBrush);
}

void drawTrail(ViewState& state, const ScreenRect& area) {
    const auto* board =
        reinterpret_cast<const tracks::TrailBoard*>(readKey(state, config::tavloTrailBoard));
    if (board != nullptr) drawTrailBoard(state, *board, area);
}

} // namespace tavlo
