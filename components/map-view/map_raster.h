// Putting a map's picture on the view. Where the picture at the current zoom is small, it is
// stretched once per zoom and later frames copy from it; otherwise the visible part is sampled
// straight from the picture, so that a frame costs what the view costs at any zoom.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "navigation.h"

namespace georef {
class PictureModel;
}

namespace tavlo {

// A block of 32-bit pixels; stride, width and height in its own pixels, ratio of them a side
// to a display pixel (a view's surface on a HiDPI display has more than one).
struct PixelPlane {
    std::uint32_t* pixels = nullptr;
    int stride = 0;
    int width = 0;
    int height = 0;
    int ratio = 1;
};

// Where a picture lies: its world top-left corner and its world units per picture pixel.
struct PicturePlacement {
    std::int64_t left = 0, top = 0;
    std::int64_t resolutionX = 0, resolutionY = 0;
};

// The size of the whole picture stretched to the zoom: (pixels x resolution) / zoom per axis;
// false when it does not fit 32 bits or the zoom is not positive.
bool scaledPictureSize(std::int64_t pictureWidth, std::int64_t pictureHeight,
                       const PicturePlacement& placement, std::int64_t zoom, int* width,
                       int* height);

// Whether the stretched picture is small enough to keep: at most four times the display's
// area and no side over 16384 pixels.
bool keepScaledPicture(int scaledWidth, int scaledHeight, int displayWidth, int displayHeight);

// Fills the destination rectangle (corners included, cut to the target) with the picture
// pixels that the frame shows there: display pixel (x, y) shows the world point
// ((x + origin) * zoom) and so the picture pixel under it. The destination and the frame are
// in display pixels; a target of ratio r samples the picture at each of its r x r pixels of a
// display pixel, at the world points (x / r + origin) * zoom. False when nothing could be drawn.
bool composeFromPicture(PixelPlane& target, const ScreenRect& destination,
                        const PixelPlane& picture, const PicturePlacement& placement,
                        const ViewFrame& frame);

// The display pixels between the points of the sampling grid of a fitted model.
inline constexpr int modelGridStep = 16;

// The same for a map whose model is fitted (turned, skewed or projected): display pixel (x, y)
// shows the picture pixel under the world point ((x + origin) * zoom), found through the
// model's inverse exactly at the points of a grid of modelGridStep display pixels (fixed to
// the world, so that a part redrawn matches the whole) and bilinearly between them. Pixels
// outside the picture are left as they are. A reduced picture (denominator picture pixels a
// side in each of its own) is sampled at the model's positions so divided. False when nothing
// could be drawn. A target of ratio r is sampled at its own pixels, the grid then fixed to
// steps of modelGridStep of them. A model without a projection is affine: it needs no grid,
// each row's positions are stepped exactly from a start found every 1024 target pixels. With
// kept, a frame at the same place and zoom over the same picture (serial tells one bitmap
// from another) copies what the last one sampled there, unless the map's rows are copies of
// each other anyway. With a background, every pixel of the destination that the picture
// leaves is set to it: the view's own fill, made here so that a map over the whole view
// writes each pixel once.
struct ModelGridCache;
struct ModelFrameCopy;
bool composeThroughModel(PixelPlane& target, const ScreenRect& destination,
                         const PixelPlane& picture, const georef::PictureModel& model,
                         const ViewFrame& frame, ModelGridCache* cache = nullptr,
                         ModelFrameCopy* kept = nullptr, int denominator = 1,
                         std::uint64_t serial = 0, const std::uint32_t* background = nullptr);

// The grid of the last frame, which the next frame at the same place and zoom takes again
// instead of asking the model (a projection costs more than the sampling).
struct ModelGridPoint {
    double u = 0, v = 0;
    bool valid = false;
};
// The pixels a frame sampled, as runs of rows, for the next frame at the same place and zoom.
// Its buffer outlives a change of zoom, so that the frames after it need not ask for memory.
struct ModelFrameCopy {
    struct Run {
        int y, x0, x1; // the target's pixels
    };
    bool valid = false;
    const georef::PictureModel* model = nullptr;
    ViewFrame frame; // in the target's pixels
    int ratio = 1;
    int denominator = 1;
    const std::uint32_t* picture = nullptr;
    int pictureWidth = 0, pictureHeight = 0, pictureStride = 0;
    std::uint64_t serial = 0;
    ScreenRect area;                   // what the frame was asked to draw, in the target's pixels
    std::vector<std::uint32_t> pixels; // the area's, row by row
    std::vector<Run> runs;
};
struct ModelGridCache {
    const georef::PictureModel* model = nullptr;
    ViewFrame frame;
    int ratio = 1;
    std::int64_t firstX = 0, firstY = 0;
    std::size_t columns = 0, rows = 0;
    int denominator = 1;
    std::vector<std::vector<ModelGridPoint>> grid;
    bool separable = false;
};

} // namespace tavlo
