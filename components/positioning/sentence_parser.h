// Cuts a byte stream into NMEA 0183 sentences and turns GGA, GLL, GSV and RMC, under any
// two-letter talker, into receiver records.
//
// A sentence begins at "$" and ends at its line end: LF after any run of CRs (CR LF, CR CR
// LF, or a lone LF); a CR that no LF follows ends it undelivered. A "$" met inside
// a sentence ends it undelivered and begins the next one. Every sentence parses into a copy
// of the working record, which replaces it only when the sentence is accepted; a sentence of
// another type is accepted without changing it, so it delivers the working record again.
#pragma once

#include <cstdint>

#include "byte_source.h"
#include "positioning/receiver_record.h"

namespace nimbra {

enum SentenceResult : int {
    sentenceEnded = -1,    // the source ended first; nothing delivered
    sentenceRefused = 0,   // deliver nothing
    sentenceDelivered = 1, // deliver the working record
};

// What an accepted sentence said beyond its receiver record, for the receiver's status only.
struct SentenceNews {
    bool position = false;   // an accepted GGA, GLL or RMC with both coordinates
    int satellitesUsed = -1; // GGA; -1 when not given
    double hdop = -1;        // GGA; -1 when not given
    int fixDimension = 0;    // GSA: 2 or 3; 0 when not given
    bool motion = false;     // an RMC: the speed and course fields were there to read
    bool speedGiven = false;
    bool courseGiven = false;
    double speedKnots = 0;
    double courseDegrees = 0;
};

class SentenceParser {
public:
    SentenceParser();
    // Skips to the next "$" and reads one sentence through its line end.
    int parseSentence(ByteSource& source);
    const ReceiverRecord& record() const { return working_; }
    // Of the last sentence parseSentence read; all empty unless it delivered.
    const SentenceNews& news() const { return news_; }

    // The longest field; a longer one is cut into pieces of this size, and a sentence that
    // this parser reads is then refused.
    static constexpr int fieldCapacity = 82;

private:
    enum class SentenceType { other, gga, gll, gsv, rmc, gsa };

    int look();
    int take();
    int readField();
    void skipRest();
    int checksumResult(bool required);
    int finishLine(int result);
    SentenceType typeOfName() const;

    int parseGga();
    int parseGll();
    int parseGsv();
    int parseRmc();
    int parseGsa();
    int readCoordinate(int degreeDigits, std::int64_t* target, std::uint32_t flag);
    void readTime();

    ByteSource* source_ = nullptr;
    bool cut_ = false;
    bool ended_ = false;
    bool overlong_ = false;
    unsigned char checksum_ = 0;
    char field_[fieldCapacity + 1];
    ReceiverRecord working_;
    ReceiverRecord scratch_;
    SentenceNews news_;
    SentenceNews scratchNews_;
};

} // namespace nimbra
