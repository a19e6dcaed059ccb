// Composing an 800 x 600 view from a source rectangle of a large map bitmap at several zoom
// factors: the platform's stretched copy against QPainter::drawImage with a source rectangle
// on the same pixels. The last line is the overall time ratio.
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/draw.h"
#include "platform/window.h"
#include "../common/median.h"

namespace {

// The map has to be larger than the largest source rectangle. At zoom 1/8 that is 6400 x 4800,
// which leaves 1600 and 1200 pixels to pan in; a map of exactly that size would make the pan's
// modulo divide by zero.
constexpr int mapWidth = 8000;
constexpr int mapHeight = 6000;
constexpr int viewWidth = 800;
constexpr int viewHeight = 600;
constexpr int framesPerRound = 20;
constexpr int rounds = 5;

double seconds(std::chrono::steady_clock::duration span) {
    return std::chrono::duration<double>(span).count();
}

// Rows are found through the stride the bitmap reports, not through width x 4. The top byte is set
// to 0xFF because Format_RGB32, through which Qt reads the same memory, expects it.
void fillMap(PlatformBitmap* bitmap) {
    int bytesPerRow = 0;
    auto* pixels = reinterpret_cast<unsigned char*>(bitmapGetPixels(bitmap, &bytesPerRow));
    for (int y = 0; y < mapHeight; ++y) {
        auto* row =
            reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y) * bytesPerRow);
        for (int x = 0; x < mapWidth; ++x) {
            row[x] = 0xFF000000u | platformRgb(x * 3, y * 5, (x ^ y) & 0xFF);
        }
    }
}

// The run's own runtime folder, gone again however main returns.
class ScratchFolder {
public:
    // mkdtemp writes the name it made over the X's in path_, so path_ has to be declared before
    // made_: members are initialised in the order of their declaration.
    ScratchFolder() : made_(mkdtemp(path_) != nullptr) {}
    ~ScratchFolder() {
        // Given an error code, remove_all reports a failed deletion there instead of throwing out
        // of the destructor.
        std::error_code ignored;
        if (made_) std::filesystem::remove_all(path_, ignored);
    }
    // A copy would remove the same folder a second time, perhaps while the other object still uses
    // it.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    bool made() const { return made_; }
    const char* path() const { return path_; }

private:
    // Holds 25 characters and the closing null, so the size has to follow any change to the name.
    char path_[26] = "/tmp/compose-bench-XXXXXX";
    bool made_;
};

struct Zoom {
    const char* name;
    int numerator; // view pixels per map pixel = numerator / denominator
    int denominator;
};

} // namespace

int main() {
    // The final 0 keeps a value that the caller has already set.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // A runtime folder of its own only where the session has none.
    std::optional<ScratchFolder> runtime;
    if (std::getenv("XDG_RUNTIME_DIR") == nullptr) {
        runtime.emplace();
        if (!runtime->made()) return 1;
        setenv("XDG_RUNTIME_DIR", runtime->path(), 1);
    }
    if (platformInitialise() != 0) {
        std::fprintf(stderr, "no platform\n");
        return 1;
    }
    PlatformBitmap* map = bitmapCreate(mapWidth, mapHeight);
    PlatformBitmap* view = bitmapCreate(viewWidth, viewHeight);
    PlatformDc* mapDc = dcCreateCompatible(nullptr);
    PlatformDc* viewDc = dcCreateCompatible(nullptr);
    if (map == nullptr || view == nullptr || mapDc == nullptr || viewDc == nullptr) {
        std::fprintf(stderr, "no memory for the bitmaps\n");
        return 1;
    }
    fillMap(map);
    dcSelectBitmap(mapDc, map);
    dcSelectBitmap(viewDc, view);

    // The reference draws the very same pixels, wrapped without a copy.
    int mapBytesPerRow = 0;
    int viewBytesPerRow = 0;
    const QImage mapImage(reinterpret_cast<const uchar*>(bitmapGetPixels(map, &mapBytesPerRow)),
                          mapWidth, mapHeight, mapBytesPerRow, QImage::Format_RGB32);
    // The non-const pointer lets QPainter write straight into the view bitmap, so both sides draw
    // into the same memory. Neither QImage owns its pixels, so the bitmaps must stay until the
    // last frame is drawn.
    QImage viewImage(reinterpret_cast<uchar*>(bitmapGetPixels(view, &viewBytesPerRow)), viewWidth,
                     viewHeight, viewBytesPerRow, QImage::Format_RGB32);

    const Zoom zooms[] = {{"1/8", 1, 8}, {"1/4", 1, 4}, {"1/2", 1, 2}, {"1", 1, 1},
                          {"2", 2, 1},   {"4", 4, 1},   {"8", 8, 1}};
    double platformTotal = 0;
    double qtTotal = 0;
    for (const Zoom& zoom : zooms) {
        // Multiplying before dividing keeps the sizes exact: zoom 1/8 gives 800 * 8 / 1 = 6400 by
        // 4800, zoom 8 gives 800 * 1 / 8 = 100 by 75.
        const int sourceWidth = viewWidth * zoom.denominator / zoom.numerator;
        const int sourceHeight = viewHeight * zoom.denominator / zoom.numerator;
        std::vector<double> platformTimes;
        std::vector<double> qtTimes;
        // The two sides take turns within each round, so that a slow spell of the machine tends to
        // fall on both.
        for (int round = 0; round < rounds; ++round) {
            auto start = std::chrono::steady_clock::now();
            for (int frame = 0; frame < framesPerRound; ++frame) {
                // Pan a little each frame, as a scrolling view does.
                const int sourceX = (frame * 37) % (mapWidth - sourceWidth);
                // The modulo keeps the rectangle inside the map. The last frame starts at 703,
                // 437, so with the present sizes it does not wrap.
                const int sourceY = (frame * 23) % (mapHeight - sourceHeight);
                dcStretchBlt(viewDc, 0, 0, viewWidth, viewHeight, mapDc, sourceX, sourceY,
                             sourceWidth, sourceHeight, ropSourceCopy);
            }
            platformTimes.push_back(seconds(std::chrono::steady_clock::now() - start) /
                                    framesPerRound);

            start = std::chrono::steady_clock::now();
            for (int frame = 0; frame < framesPerRound; ++frame) {
                // The offsets must match those of the loop above, or the two sides would copy
                // different rectangles.
                const int sourceX = (frame * 37) % (mapWidth - sourceWidth);
                const int sourceY = (frame * 23) % (mapHeight - sourceHeight);
                // Made anew in each frame, so the painter's setup and its end count in the time.
                QPainter painter(&viewImage);
                // Source mode overwrites the view without blending, the counterpart of
                // ropSourceCopy.
                painter.setCompositionMode(QPainter::CompositionMode_Source);
                painter.drawImage(QRect(0, 0, viewWidth, viewHeight), mapImage,
                                  QRect(sourceX, sourceY, sourceWidth, sourceHeight));
            }
            qtTimes.push_back(seconds(std::chrono::steady_clock::now() - start) / framesPerRound);
        }
        const double ours = bench::median(platformTimes);
        const double theirs = bench::median(qtTimes);
        // Summing the medians weights slow zooms more than a mean of ratios would: 1 ms against 2
        // and 4 ms against 4 give 5 / 6 = 0.833, not 0.75.
        platformTotal += ours;
        qtTotal += theirs;
        std::printf(
            "zoom %-4s source %5d x %-5d stretched copy %8.3f ms, drawImage %8.3f ms, ratio %.3f\n",
            zoom.name, sourceWidth, sourceHeight, ours * 1e3, theirs * 1e3, ours / theirs);
    }
    // The contexts go first, while the bitmaps selected into them still exist.
    dcDelete(viewDc);
    dcDelete(mapDc);
    bitmapDelete(view);
    bitmapDelete(map);
    std::printf("compose time ratio stretched copy / drawImage, all zooms: %.3f\n",
                platformTotal / qtTotal);
    return 0;
}
