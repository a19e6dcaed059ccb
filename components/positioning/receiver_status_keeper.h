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
    const ReceiverStatusReader* reader() const { return &reader_; }

private:
    mutable std::mutex lock_;
    ReceiverStatus status_{};
    ReceiverStatusReader reader_{};
    NmeaSniffer sniffer_; // the reader thread's own
};

} // namespace nimbra
