// A folder of large maps and a bare map view over them, as a restored profile leaves them.
#include "map_collection.h"

#include <sys/wait.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "kalmo.h"
#include "map_pictures.h"
#include "platform/platform.h"

namespace orvik_bench {
namespace {

// Files 0 to 4 are encoded and each later file i is a hard link to file i % 5, so 200 maps cost
// the encoding time and disk space of five.
constexpr int distinctPictures = 5;

// A map-like picture: smooth areas, lines and some grain, so that it compresses as scans do.
bool writeJpeg(const std::string& path, int width, int height, int seed) {
    // RGB rows are packed without padding. The cast makes the product a size_t before it can
    // overflow an int.
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
    std::uint32_t grain = 7 + static_cast<std::uint32_t>(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The generator wraps modulo 2^32, which unsigned arithmetic defines, so a given seed
            // repeats the same picture on each run. Only its top bits are used below.
            grain = grain * 1664525u + 1013904223u;
            unsigned char* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
            // The grid lines fall in the same place in every picture. The seed shifts the
            // diagonals, two pixels wide and 211 apart, and starts the grain differently.
            const bool line = x % 97 == 0 || y % 89 == 0 || (x + y + seed) % 211 < 2;
            // The sums stay within a byte without clamping: red reaches at most 200 + 39 + 3 =
            // 242, green 180 + 59 + 3 = 242 and blue 150 + 69 = 219.
            p[0] = static_cast<unsigned char>(line ? 40 : 200 + (x / 50 % 40) + (grain >> 30));
            p[1] = static_cast<unsigned char>(line ? 40 : 180 + (y / 60 % 60) + (grain >> 29 & 3));
            p[2] = static_cast<unsigned char>(line ? 160 : 150 + ((x + y) / 80 % 70));
        }
    tjhandle handle = tjInitCompress();
    unsigned char* data = nullptr;
    unsigned long size = 0;
    // With data null and size 0 the library allocates the output buffer itself, so it has to go
    // back through tjFree. The pitch of 0 stands for tightly packed rows.
    bool ok = handle && tjCompress2(handle, pixels.data(), width, 0, height, TJPF_RGB, &data, &size,
                                    TJSAMP_420, 85, 0) == 0;
    if (ok) {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        ok = static_cast<bool>(out);
    }
    tjFree(data);
    if (handle) tjDestroy(handle);
    return ok;
}

} // namespace

bool writeMapJpegInChild(const std::string& path, int width, int height, int seed) {
    const pid_t child = fork();
    if (child < 0) return false;
    // _exit leaves without running exit handlers or flushing the stdio buffers copied by fork, so
    // output the parent has pending is not written twice.
    if (child == 0) _exit(writeJpeg(path, width, height, seed) ? 0 : 1);
    int status = 0;
    // A child ended by a signal counts as a failure, as does any exit code but 0.
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double residentBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    // The kernel gives the value in kB, and atof skips the blanks and stops before the unit:
    // "VmRSS: 2048 kB" becomes 2048 * 1024 = 2097152. Without such a line the result is 0.
    while (std::getline(status, line))
        if (line.compare(0, 6, "VmRSS:") == 0) return std::atof(line.c_str() + 6) * 1024;
    return 0;
}

// Each early return leaves ready_ false. The object still counts as constructed, so the destructor
// cleans up whatever was made until then.
MapCollection::MapCollection(const CollectionOptions& options) : options_(options) {
    char pattern[] = "/tmp/map-collection-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr) return;
    folder_ = made;
    std::vector<std::string> files;
    for (int i = 0; i < options.maps; ++i) {
        files.push_back(folder_ + "/map" + std::to_string(i) + ".jpg");
        // The comma expression makes the link branch yield true, because this overload of
        // create_hard_link reports failure by throwing. The targets exist by then, as the first
        // five files are written first.
        const bool written =
            i < distinctPictures
                ? writeMapJpegInChild(files.back(), options.width, options.height, i)
                : (std::filesystem::create_hard_link(files[i % distinctPictures], files.back()),
                   true);
        if (!written) {
            std::fprintf(stderr, "cannot write %s\n", files.back().c_str());
            return;
        }
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (platformInitialise() != 0) return;
    initConcurrency();
    state_.viewLock = createMutex();
    state_.queueLock = createMutex();
    // 25.4 / 96 is the pitch of a 96 dpi pixel in millimetres, about 0.2646, and the factor 0.001
    // turns it into metres.
    state_.degreesPerPixel = geometryConvertDistanceToDegree(25.4 / 96 * 0.001);
    // A surface larger than the view will do; only a smaller one is refused.
    if (!tavlo::createDrawingResources(state_) || state_.draw.width < options.viewWidth ||
        state_.draw.height < options.viewHeight) {
        std::fprintf(stderr, "no %d x %d surface\n", options.viewWidth, options.viewHeight);
        return;
    }
    // The right and bottom edges are inclusive: a view 800 wide ends at 799.
    state_.view = tavlo::ScreenRect{0, 0, options.viewWidth - 1, options.viewHeight - 1};
    state_.maps = tavlo::newLevels();
    state_.lais = tavlo::newLevels();
    tavlo::startPictureCache(state_);

    // One picture pixel shows what a display pixel shows at 1:20000; maps a tenth apart.
    resolution_ = 20000 * state_.degreesPerPixel;
    // resolution_ is 64 bits wide, so the whole product is too. A picture 4000 wide gives a step
    // of 4400 picture pixels, which leaves a gap of 400.
    const std::int64_t stepX = options.width * resolution_ * 11 / 10;
    const std::int64_t stepY = options.height * resolution_ * 11 / 10;
    for (int i = 0; i < options.maps; ++i) {
        Image* picture = inspectImage(files[i].c_str(), 10000, 10000);
        if (picture == nullptr) {
            std::fprintf(stderr, "cannot read the header of %s\n", files[i].c_str());
            return;
        }
        // Recorded at once, so that the destructor releases it even when a later map fails.
        pictures_.push_back(picture);
        picture->scaleFactor.scalars.wide[0] = resolution_;
        picture->scaleFactor.scalars.wide[1] = resolution_;
        // Maps fill the grid row by row: with 20 columns, map 23 lands in column 3 of row 1.
        const std::int64_t left = (i % options.columns) * stepX;
        const std::int64_t top = (i / options.columns) * stepY;
        std::int64_t* r = picture->pictureRectangle.scalars.wide;
        r[0] = left;
        r[1] = top;
        r[2] = left + options.width * resolution_;
        r[3] = top + options.height * resolution_;
        auto entry = std::make_unique<tavlo::MapEntry>();
        entry->picture = picture;
        entry->pictureKey = ++state_.pictureKeys;
        entry->pictureFile = files[i];
        // The entry's address serves as its name in the list. It stays valid when entries_ grows,
        // since only the unique_ptr moves and not the entry.
        const auto name = reinterpret_cast<KalmoWord>(entry.get());
        geometryListSetArea(state_.maps, name, &picture->pictureRectangle.header);
        geometryListSetLevel(state_.maps, name, 0, 1);
        entries_.push_back(std::move(entry));
    }
    ready_ = true;
}

// The order matters: the cache stops before the entries are destroyed, and the images go last
// because the entries hold plain pointers to them.
MapCollection::~MapCollection() {
    tavlo::stopPictureCache(state_);
    for (auto& entry : entries_) tavlo::releaseScaledPicture(*entry);
    entries_.clear();
    if (state_.maps != nullptr) geometryListDelete(state_.maps);
    if (state_.lais != nullptr) geometryListDelete(state_.lais);
    tavlo::releaseDrawingResources(state_);
    for (Image* picture : pictures_) releaseImage(picture);
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

void MapCollection::fullView() {
    // The bare view has no scale limits to zoom within, so the frame is set here.
    std::int64_t right = 0, bottom = 0;
    for (const auto& entry : entries_) {
        right = std::max(right, entry->picture->pictureRectangle.scalars.wide[2]);
        bottom = std::max(bottom, entry->picture->pictureRectangle.scalars.wide[3]);
    }
    tavlo::ViewLock lock(state_);
    // The zoom is map units per display pixel. The larger quotient makes both directions fit, and
    // the 1 makes up for the truncated division. With the default options the grid spans 87600 x
    // 32700 picture pixels, so the width decides: 87600 / 800 = 109.5 picture pixels to each
    // display pixel.
    state_.frame.zoom = std::max(right / options_.viewWidth, bottom / options_.viewHeight) + 1;
    state_.frame.originX = 0;
    state_.frame.originY = 0;
}

// The index is not checked: i must be at least 0 and less than the number of entries.
void MapCollection::centreOn(int i) {
    const Image* picture = entries_[static_cast<std::size_t>(i)]->picture;
    const std::int64_t* r = picture->pictureRectangle.scalars.wide;
    tavlo::ViewLock lock(state_);
    state_.frame.zoom = resolution_;
    tavlo::centreOn(state_.frame, (r[0] + r[2]) / 2, (r[1] + r[3]) / 2, state_.view);
}

void MapCollection::draw() {
    tavlo::ViewLock lock(state_);
    tavlo::composeView(state_, state_.view);
}

bool MapCollection::drawUntilComplete() {
    // The limit is tested only between draws, so a slow draw can run past the minute.
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < end) {
        draw();
        if (state_.pictures->idle()) {
            // A picture may have arrived after the draw above had passed its place but before the
            // idle test, so one more draw puts it in the view.
            draw();
            return true;
        }
        // draw() has released the view lock by now, so the lock is free during the pause.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

} // namespace orvik_bench
