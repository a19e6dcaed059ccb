// Keeping the receiver's status: what each delivered sentence tells, stamped with the tick count.
#include "receiver_status_keeper.h"

#include <ctime>

#include "platform/tick_count.h"

namespace nimbra {

namespace {

void emptyStatus(ReceiverStatus* status, bool lineOpen) {
    *status = ReceiverStatus{};
    status->lineOpen = lineOpen ? 1 : 0;
    // Zero would be a real count, so -1 stands for not told yet.
    status->satellitesUsed = -1;
    status->satellitesInView = -1;
}

// The key that ties a fix's sentences together. The date is left out, so an RMC with a date and a
// GGA without one can match: 12:35:19.250 gives 45319250.
std::int32_t timeOfDayMs(const CalendarTime& time) {
    return ((time.hour * 60 + time.minute) * 60 + time.second) * 1000 + time.millisecond;
}

} // namespace

ReceiverStatusKeeper::ReceiverStatusKeeper() {
    emptyStatus(&status_, false);
    // The callbacks capture nothing and find the keeper through context, so it must stay at its
    // address while the reader is in use.
    reader_.context = this;
    reader_.read = [](const ReceiverStatusReader* reader, ReceiverStatus* status) {
        if (reader != nullptr && status != nullptr)
            *status = static_cast<const ReceiverStatusKeeper*>(reader->context)->snapshot();
    };
    reader_.fixDetails = [](const ReceiverStatusReader* reader, std::int32_t timeOfDayMs,
                            ReceiverFixDetails* details) {
        if (reader == nullptr || details == nullptr) return 0;
        return static_cast<const ReceiverStatusKeeper*>(reader->context)
                       ->fixDetails(timeOfDayMs, details)
                   ? 1
                   : 0;
    };
}

void ReceiverStatusKeeper::restart() {
    std::lock_guard<std::mutex> hold(lock_);
    emptyStatus(&status_, false);
    // The old entries stay in the array but are out of reach, as lookups go back only recentKept_
    // entries.
    recentNext_ = recentKept_ = 0;
    // No reader runs while the line is set up.
    sniffer_.reset();
}

void ReceiverStatusKeeper::setLineOpen(bool open) {
    std::lock_guard<std::mutex> hold(lock_);
    status_.lineOpen = open ? 1 : 0;
}

void ReceiverStatusKeeper::noteBytes(const unsigned char* bytes, int count) {
    if (!sniffer_.feed(bytes, count)) return;
    // feed keeps answering true until reset; without this, every later run of bytes would count as
    // a good sentence.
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
    // A GSV or GSA ends here. The parser sets position only when the record has both latitude and
    // longitude, so both can be copied below.
    if (!news.position) return;
    status_.fixSeen = 1;
    status_.fixTick = now;
    status_.latitude = record.latitude;
    status_.longitude = record.longitude;
    // Negative means the sentence did not tell, so the last known value stays.
    if (news.satellitesUsed >= 0) status_.satellitesUsed = news.satellitesUsed;
    if (news.hdop >= 0) {
        status_.hdopGiven = 1;
        status_.hdop = news.hdop;
    }
    // Only an RMC carries speed and course; the GGA and GLL between leave them as they were.
    if (news.motion) {
        status_.speedGiven = news.speedGiven ? 1 : 0;
        status_.courseGiven = news.courseGiven ? 1 : 0;
        status_.speedKnots = news.speedKnots;
        status_.courseDegrees = news.courseDegrees;
    }
    // The details are found by time of day, so a position without a time updates the status only.
    if ((record.flags & receiverHasTime) == 0) return;
    // The lock must be held until the last write below, as fixDetails reads the same entries. A
    // GGA fills in satellites and hdop, and an RMC of the same time adds speed and course.
    ReceiverFixDetails& details = detailsOfLocked(timeOfDayMs(record.time));
    if (news.satellitesUsed >= 0) details.satellitesUsed = news.satellitesUsed;
    if (news.hdop >= 0) details.hdop = news.hdop;
    if (news.speedGiven) details.speedKnots = news.speedKnots;
    if (news.courseGiven) details.courseDegrees = news.courseDegrees;
}

// The entry of the fix of that time: the newest when it is that fix's, else a new one over
// the oldest. A fix's sentences come together, so older entries are not searched.
ReceiverFixDetails& ReceiverStatusKeeper::detailsOfLocked(std::int32_t timeOfDayMs) {
    if (recentKept_ > 0) {
        // Adding recentCount before the remainder keeps the index from going negative: with
        // recentNext_ at 0 the newest is entry 31.
        ReceiverFixDetails& newest = recent_[(recentNext_ + recentCount - 1) % recentCount];
        if (newest.timeOfDayMs == timeOfDayMs) return newest;
    }
    ReceiverFixDetails& entry = recent_[recentNext_];
    entry = ReceiverFixDetails{timeOfDayMs, -1, -1, -1, -1};
    recentNext_ = (recentNext_ + 1) % recentCount;
    if (recentKept_ < recentCount) ++recentKept_;
    return entry;
}

bool ReceiverStatusKeeper::fixDetails(std::int32_t timeOfDayMs, ReceiverFixDetails* details) const {
    std::lock_guard<std::mutex> hold(lock_);
    // Goes from the newest back, so if a time of day occurs twice the later fix wins.
    for (int back = 1; back <= recentKept_; ++back) {
        const ReceiverFixDetails& entry = recent_[(recentNext_ + recentCount - back) % recentCount];
        if (entry.timeOfDayMs != timeOfDayMs) continue;
        *details = entry;
        return true;
    }
    return false;
}

ReceiverStatus ReceiverStatusKeeper::snapshot() const {
    // The copy is made while the lock is held, so its fields belong to one moment.
    std::lock_guard<std::mutex> hold(lock_);
    return status_;
}

} // namespace nimbra
