// The decode pool and memory budget of the map view's pictures.
#include "picture_cache.h"

#include <algorithm>
#include <atomic>

#include "kalmo/image.h"
#include "platform/draw.h"

namespace tavlo {
namespace {

// Atomic because pictures are constructed on the decode threads outside the cache's lock.
// Numbering starts at 1.
std::atomic<std::uint64_t> serials{0};

} // namespace

// Takes ownership of the bitmap, which the destructor deletes. Pictures are held through shared
// pointers, so the bitmap goes with its last holder, not necessarily when the cache drops it.
DecodedPicture::DecodedPicture(PlatformBitmap* made, int reduction, int w, int h)
    : bitmap(made), denominator(reduction), width(w), height(h), serial(++serials) {}

DecodedPicture::~DecodedPicture() {
    if (bitmap != nullptr) bitmapDelete(bitmap);
}

// Picks the largest of 1, 2, 4 and 8 that still leaves at least one reduced pixel per display
// pixel. For 5 picture pixels per display pixel, 5 >= 2 and 5 >= 4 hold but 5 >= 8 does not, so
// the answer is 4. Below 2 the picture is taken whole.
int reductionFor(double picturePixelsPerDisplayPixel) {
    int denominator = 1;
    while (denominator < 8 && picturePixelsPerDisplayPixel >= 2.0 * denominator) denominator *= 2;
    return denominator;
}

// At least one thread and at most eight, whatever is asked for. The callback is called on these
// threads, so it must be fit for that.
PictureCache::PictureCache(std::size_t budget, int threads, std::function<void()> arrived)
    : arrived_(std::move(arrived)), budget_(budget) {
    const int count = std::clamp(threads, 1, 8);
    workers_.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) workers_.emplace_back([this] { work(); });
}

// A decode under way is finished first and still calls the callback, so whatever that uses must
// outlive this destructor.
PictureCache::~PictureCache() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        // Set under the lock, or a worker between testing the flag and falling asleep could miss
        // the wake, and join would wait forever.
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

// Starts a new frame number. Requests of earlier frames that no worker has begun lapse, because
// nextDue takes only those of the current frame; pictures not fetched again become open to
// eviction.
void PictureCache::beginFrame() {
    std::lock_guard<std::mutex> hold(lock_);
    ++frame_;
    order_ = 0;
}

// The caller holds the lock.
PictureCache::Found PictureCache::foundIn(const Slot& slot, int denominator) const {
    Found found;
    found.damaged = slot.damaged;
    // The wanted reduction, else the finest there is: a coarse picture is better than none.
    const auto exact = slot.decoded.find(denominator);
    if (exact != slot.decoded.end()) found.picture = exact->second;
    else if (!slot.decoded.empty()) found.picture = slot.decoded.begin()->second;
    return found;
}

// Does not wait for a decode: it returns what is there now and leaves a request in the slot for a
// worker. A slot holds one request, so asking for another reduction replaces the earlier one.
PictureCache::Found PictureCache::fetch(std::uint64_t key, const std::string& file,
                                        std::int64_t width, std::int64_t height, int denominator) {
    bool due = false;
    Found found;
    {
        std::lock_guard<std::mutex> hold(lock_);
        Slot& slot = slots_[key];
        // The first fetch fixes the file and size for this key; later values are ignored until
        // forget removes the slot.
        if (slot.file.empty()) {
            slot.file = file;
            slot.width = width;
            slot.height = height;
        }
        // Use in the current frame keeps makeRoom from evicting the slot.
        slot.lastUse = frame_;
        found = foundIn(slot, denominator);
        const bool there = found.picture != nullptr && found.picture->denominator == denominator;
        // A picture at another reduction is returned but the wanted one is still requested.
        // Damaged files and the reduction last refused are left out, or they would be decoded
        // again at every frame.
        if (!slot.damaged && !there && denominator != slot.refused) {
            // Wakes a worker once per request and frame; repeated fetches of the same reduction
            // only renew its place in the order.
            due = slot.wanted != denominator || slot.wantedFrame != frame_;
            slot.wanted = denominator;
            slot.wantedFrame = frame_;
            slot.wantedOrder = order_++;
        }
    }
    // After the lock is released, so that the woken worker does not run straight into it.
    if (due) wake_.notify_one();
    return found;
}

// Only looks: it neither requests a decode nor counts as use, so it does not protect the picture
// from eviction.
PictureCache::Found PictureCache::peek(std::uint64_t key) const {
    std::lock_guard<std::mutex> hold(lock_);
    const auto at = slots_.find(key);
    return at == slots_.end() ? Found{} : foundIn(at->second, 1);
}

// A decode under way for this key carries on; work looks the key up again afterwards and drops the
// picture if there is no slot.
void PictureCache::forget(std::uint64_t key) {
    std::lock_guard<std::mutex> hold(lock_);
    const auto at = slots_.find(key);
    if (at == slots_.end()) return;
    for (const auto& [denominator, picture] : at->second.decoded) held_ -= picture->bytes();
    slots_.erase(at);
}

void PictureCache::setBudget(std::size_t budget) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        budget_ = budget;
        makeRoom(0, nullptr);
    }
    // A larger budget may admit a request that nextDue had turned down, so the workers must test
    // again.
    wake_.notify_all();
}

std::size_t PictureCache::budget() const {
    std::lock_guard<std::mutex> hold(lock_);
    return budget_;
}

std::size_t PictureCache::heldBytes() const {
    std::lock_guard<std::mutex> hold(lock_);
    return held_;
}

// Requests left from earlier frames do not count, since no worker will take them.
bool PictureCache::idle() const {
    std::lock_guard<std::mutex> hold(lock_);
    for (const auto& [key, slot] : slots_)
        if (slot.decoding || (slot.wanted != 0 && slot.wantedFrame == frame_ && !slot.damaged))
            return false;
    return true;
}

int PictureCache::decodes() const {
    std::lock_guard<std::mutex> hold(lock_);
    return decodes_;
}

// Swapping hands out each report once. A damaged slot is not decoded again, so its file is not
// reported anew while the slot stays.
std::vector<std::string> PictureCache::takeDamaged() {
    std::lock_guard<std::mutex> hold(lock_);
    std::vector<std::string> taken;
    taken.swap(damaged_);
    return taken;
}

// Needs the lock held. Empties the least recently used slots until the need fits: with budget 100,
// 80 held, 10 in flight and 30 needed, the sum is 120, and dropping a picture of 25 brings it to
// 95. The slots themselves stay, so a later fetch can request them again.
void PictureCache::makeRoom(std::size_t need, const Slot* keep) {
    while (held_ + inFlight_ + need > budget_) {
        Slot* oldest = nullptr;
        for (auto& [key, slot] : slots_) {
            if (&slot == keep || slot.decoded.empty() || slot.lastUse >= frame_) continue;
            if (oldest == nullptr || slot.lastUse < oldest->lastUse) oldest = &slot;
        }
        // What is left belongs to the current frame or to the slot being kept, so the total may
        // stay over the budget.
        if (oldest == nullptr) return;
        for (const auto& [denominator, picture] : oldest->decoded) held_ -= picture->bytes();
        oldest->decoded.clear();
    }
}

// Runs as the wait condition in work, with the lock held, and may evict pictures while it chooses.
// The request with the lowest order in the current frame comes first; slots already decoding are
// passed over, so that two workers never take the same one.
PictureCache::Slot* PictureCache::nextDue(std::uint64_t* key) {
    Slot* next = nullptr;
    for (auto& [slotKey, slot] : slots_) {
        if (slot.wanted == 0 || slot.decoding || slot.damaged || slot.wantedFrame != frame_)
            continue;
        if (next == nullptr || slot.wantedOrder < next->wantedOrder) {
            next = &slot;
            *key = slotKey;
        }
    }
    if (next == nullptr) return nullptr;
    const std::size_t need = reducedBytes(next->width, next->height, next->wanted);
    makeRoom(need, next);
    // Beyond the budget only when nothing else is under way: the pictures of one frame alone
    // may outgrow it, and must still be drawn.
    if (held_ + inFlight_ + need > budget_ && running_ > 0) return nullptr;
    return next;
}

void PictureCache::work() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        std::uint64_t key = 0;
        Slot* slot = nullptr;
        wake_.wait(hold, [&] { return stopping_ || (slot = nextDue(&key)) != nullptr; });
        if (stopping_) return;
        // Copied while locked: once the lock is released, forget may erase the slot and leave the
        // pointer dangling.
        const std::string file = slot->file;
        const int denominator = slot->wanted;
        const std::size_t need = reducedBytes(slot->width, slot->height, denominator);
        slot->decoding = true;
        // Reserved before unlocking, so that other workers count this decode against the budget.
        // The same value is subtracted afterwards, which keeps the sum balanced.
        inFlight_ += need;
        ++running_;
        // Decoding runs unlocked so that a frame calling fetch does not wait for it.
        hold.unlock();

        int status = imageReducedNoFile;
        PlatformBitmap* bitmap =
            produceReducedBitmap(file.c_str(), denominator, database::maximumBitmapSide, &status);
        std::shared_ptr<const DecodedPicture> picture;
        if (bitmap != nullptr) {
            PlatformSize size{};
            bitmapGetSize(bitmap, &size);
            picture =
                std::make_shared<DecodedPicture>(bitmap, denominator, size.width, size.height);
        }

        hold.lock();
        inFlight_ -= need;
        --running_;
        // Counts finished attempts, failed ones included.
        ++decodes_;
        const auto at = slots_.find(key);
        if (at != slots_.end()) {
            Slot& done = at->second;
            done.decoding = false;
            // Cleared only if the request is still the one served; another reduction asked for
            // during the decode remains due.
            if (done.wanted == denominator) done.wanted = 0;
            if (picture != nullptr) {
                // The new reduction takes the place of any other.
                for (const auto& [reduction, old] : done.decoded) held_ -= old->bytes();
                done.decoded.clear();
                done.decoded.emplace(denominator, picture);
                held_ += picture->bytes();
                // The new picture may exceed the budget, so older ones make way, but never the one
                // just stored.
                makeRoom(0, &done);
            } else if (status == imageReducedDamaged || status == imageReducedNoFile) {
                done.damaged = true;
                damaged_.push_back(done.file);
            } else {
                // Too large or no memory at this reduction: not asked for again.
                done.refused = denominator;
            }
        }
        // Drop a picture given up meanwhile outside the lock's callers' way, then tell.
        hold.unlock();
        picture.reset();
        // Called without the lock, so the callback may use the cache without a deadlock.
        if (arrived_) arrived_();
        // The bytes in flight and the running count have changed, so workers held back by the
        // budget get another chance.
        wake_.notify_all();
        hold.lock();
    }
}

} // namespace tavlo
