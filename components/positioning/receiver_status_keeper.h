// The receiver's status as the reader and parser threads learn it, kept under its own lock for
// the program to read at any time.
#pragma once

#include <mutex>

#include "nmea_sniffer.h"
#include "positioning/receiver_record.h"
#include "positioning/receiver_status.h"
#include "sentence_parser.h"

namespace nimbra {

class ReceiverStatusKeeper {
public:
    ReceiverStatusKeeper();
    // A new line is being set up: nothing heard from it yet.
    void restart();
    void setLineOpen(bool open);
    // On the reader thread, with each run of bytes: a good sentence among them shows the
    // receiver talking even when the parser delivers nothing (no fix yet).
    void noteBytes(const unsigned char* bytes, int count);
    // On the parser thread, after a sentence that delivered its record.
    void noteSentence(const SentenceNews& news, const ReceiverRecord& record);
    ReceiverStatus snapshot() const;
    bool fixDetails(std::int32_t timeOfDayMs, ReceiverFixDetails* details) const;
    const ReceiverStatusReader* reader() const { return &reader_; }

private:
    ReceiverFixDetails& detailsOfLocked(std::int32_t timeOfDayMs);

    mutable std::mutex lock_;
    ReceiverStatus status_{};
    ReceiverStatusReader reader_{};
    // The last fixes' details, the newest at recentNext_ - 1: the records reach their reader a
    // few behind the parser, at most as many as the record ring holds.
    static constexpr int recentCount = 32;
    ReceiverFixDetails recent_[recentCount]{};
    int recentNext_ = 0;
    int recentKept_ = 0;
    NmeaSniffer sniffer_; // the reader thread's own
};

} // namespace nimbra
