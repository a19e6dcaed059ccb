// Keeping the receiver's status: what each delivered sentence tells, stamped with the tick count.
#include "receiver_status_keeper.h"

#include <ctime>

#include "platform/tick_count.h"

namespace nimbra {

namespace {

void emptyStatus(ReceiverStatus* status, bool lineOpen) {
    *status = ReceiverStatus{};
    status->lineOpen = lineOpen ? 1 : 0;
    status->satellitesUsed = -1;
    status->satellitesInView = -1;
}

} // namespace

ReceiverStatusKeeper::ReceiverStatusKeeper() {
    emptyStatus(&status_, false);
    reader_.context = this;
    reader_.read = [](const ReceiverStatusReader* reader, ReceiverStatus* status) {
        if (reader != nullptr && status != nullptr)
            *status = static_cast<const ReceiverStatusKeeper*>(reader->context)->snapshot();
    };
}

void ReceiverStatusKeeper::restart() {
    std::lock_guard<std::mutex> hold(lock_);
    emptyStatus(&status_, false);
    // No reader runs while the line is set up.
    sniffer_.reset();
}

void ReceiverStatusKeeper::setLineOpen(bool open) {
    std::lock_guard<std::mutex> hold(lock_);
    status_.lineOpen = open ? 1 : 0;
}

void ReceiverStatusKeeper::noteBytes(const unsigned char* bytes, int count) {
    if (!sniffer_.feed(bytes, count)) return;
    sniffer_.reset();
    const std::uint32_t now = monotonicTickCount();
    std::lock_guard<std::mutex> hold(lock_);
    status_.sentenceSeen = 1;
    status_.sentenceTick = now;
}

void ReceiverStatusKeeper::noteSentence(const SentenceNews& news, const ReceiverRecord& record) {
    const std::uint32_t now = monotonicTickCount();
    std::lock_guard<std::mutex> hold(lock_);
    status_.sentenceSeen = 1;
    status_.sentenceTick = now;
    if (record.kind == receiverSatelliteRecord && record.flags == receiverSatelliteFlags)
        status_.satellitesInView = record.satellites.inView;
    if (news.fixDimension != 0) status_.fixDimension = news.fixDimension;
    if (!news.position) return;
    status_.fixSeen = 1;
    status_.fixTick = now;
    status_.latitude = record.latitude;
    status_.longitude = record.longitude;
    if (news.satellitesUsed >= 0) status_.satellitesUsed = news.satellitesUsed;
    // Only an RMC carries speed and course; the GGA and GLL between leave them as they were.
    if (news.motion) {
        status_.speedGiven = news.speedGiven ? 1 : 0;
        status_.courseGiven = news.courseGiven ? 1 : 0;
        status_.speedKnots = news.speedKnots;
        status_.courseDegrees = news.courseDegrees;
    }
}

ReceiverStatus ReceiverStatusKeeper::snapshot() const {
    std::lock_guard<std::mutex> hold(lock_);
    return status_;
}

} // namespace nimbra
