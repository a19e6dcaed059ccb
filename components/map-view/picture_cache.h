// Map pictures decoded on worker threads, at the reduction the view asks for, and kept within
// a memory budget: what is not in view goes least recently used first, and is decoded again
// when it is shown again.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "database/map_file.h"
#include "platform/types.h"

namespace tavlo {

using database::defaultPictureBudget;
using database::reducedBytes;

// One decoded picture; its bitmap goes when the last holder lets go.
struct DecodedPicture {
    DecodedPicture(PlatformBitmap* bitmap, int denominator, int width, int height);
    ~DecodedPicture();
    DecodedPicture(const DecodedPicture&) = delete;
    DecodedPicture& operator=(const DecodedPicture&) = delete;

    PlatformBitmap* bitmap;
    int denominator; // 1, 2, 4 or 8: picture pixels a side per bitmap pixel
    int width, height;
    std::uint64_t serial; // unique among the pictures of the process
    std::size_t bytes() const { return static_cast<std::size_t>(width) * height * 4; }
};

// The largest reduction (1, 2, 4 or 8) that still gives at least one bitmap pixel per display
// pixel when picturePixelsPerDisplayPixel picture pixels fall on one display pixel.
int reductionFor(double picturePixelsPerDisplayPixel);

class PictureCache {
public:
    // arrived is called on a worker thread, without the cache's lock, after each decode has
    // landed (or failed), so that the view draws again.
    PictureCache(std::size_t budget, int threads, std::function<void()> arrived);
    ~PictureCache(); // waits for the decodes under way
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    struct Found {
        std::shared_ptr<const DecodedPicture> picture; // the wanted reduction, else the closest
        bool damaged = false;                          // the file did not decode
    };

    // Starts a frame: requests not repeated in it are given up, and what it uses is kept.
    void beginFrame();
    // What is there for the picture, with its decode at the reduction asked for (once per
    // frame, in the order of importance) when it is not there yet. width and height are the
    // picture's full size.
    Found fetch(std::uint64_t key, const std::string& file, std::int64_t width, std::int64_t height,
                int denominator);
    // What is there without asking for anything.
    Found peek(std::uint64_t key) const;
    // Drops the picture and its pending decode.
    void forget(std::uint64_t key);

    void setBudget(std::size_t budget);
    std::size_t budget() const;
    std::size_t heldBytes() const;
    // True when nothing this frame asked for is waiting or under way.
    bool idle() const;
    // Decodes finished since the cache was made, damaged ones included.
    int decodes() const;
    // The files found damaged since the last call, each once.
    std::vector<std::string> takeDamaged();

private:
    struct Slot {
        std::string file;
        std::int64_t width = 0, height = 0;
        std::map<int, std::shared_ptr<const DecodedPicture>> decoded; // by denominator
        std::uint64_t lastUse = 0;                                    // frame
        int wanted = 0;                // denominator asked for, 0 none
        std::uint64_t wantedFrame = 0; // the frame that asked
        std::uint64_t wantedOrder = 0; // its place in that frame
        int refused = 0;               // a reduction that was too large or ran out of memory
        bool decoding = false;
        bool damaged = false;
    };

    void work();
    // The slot to decode next, under the lock; null when none is due.
    Slot* nextDue(std::uint64_t* key);
    // Drops decodes not used in this frame, oldest first, until need more bytes fit.
    void makeRoom(std::size_t need, const Slot* keep);
    Found foundIn(const Slot& slot, int denominator) const;

    mutable std::mutex lock_;
    std::condition_variable wake_;
    std::unordered_map<std::uint64_t, Slot> slots_;
    std::function<void()> arrived_;
    std::size_t budget_;
    std::size_t held_ = 0;
    std::size_t inFlight_ = 0; // bytes of the decodes under way
    int running_ = 0;          // decodes under way
    std::uint64_t frame_ = 1;
    std::uint64_t order_ = 0;
    int decodes_ = 0;
    bool stopping_ = false;
    std::vector<std::string> damaged_;
    std::vector<std::thread> workers_;
};

} // namespace tavlo
