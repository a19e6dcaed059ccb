// Sampling a map's picture into the view, and when a stretched copy of it is worth keeping.
#include "map_raster.h"

#include <cstring>
#include <limits>
#include <vector>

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

} // namespace tavlo
