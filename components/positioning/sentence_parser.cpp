// Cutting bytes into sentences, their checksums, and GGA, GLL, GSV and RMC into records.
#include "sentence_parser.h"

#include <cstring>

#include "kalmo/time.h"
#include "nmea_fields.h"

namespace nimbra {

namespace {

bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }

bool endsField(int c) { return c == '*' || c == '\r' || c == '\n'; }

} // namespace

SentenceParser::SentenceParser() {
    std::memset(&working_, 0, sizeof working_);
    std::memset(&scratch_, 0, sizeof scratch_);
    field_[0] = 0;
}

// The next byte of the current sentence without taking it; -1 once a "$" or the end of the
// source has cut the sentence off (the "$" is left for the next one).
int SentenceParser::look() {
    if (cut_ || ended_) return -1;
    const int c = source_->peek();
    if (c < 0) {
        ended_ = true;
        return -1;
    }
    if (c == '$') {
        cut_ = true;
        return -1;
    }
    return c;
}

int SentenceParser::take() {
    const int c = look();
    if (c < 0) return -1;
    source_->skip();
    checksum_ ^= static_cast<unsigned char>(c);
    return c;
}

// One field into field_, its comma taken; gives the byte that ended it: "," (taken), "*",
// CR or LF (left), 0 when cut at the field capacity, -1 when the sentence was cut off.
int SentenceParser::readField() {
    int length = 0;
    int ending = 0;
    while (length < fieldCapacity) {
        const int c = look();
        if (c < 0 || endsField(c)) {
            ending = c;
            break;
        }
        take();
        if (c == ',') {
            ending = ',';
            break;
        }
        field_[length++] = static_cast<char>(c);
    }
    field_[length] = 0;
    if (length == fieldCapacity && ending == 0) overlong_ = true;
    return ending;
}

// Fields this parser does not read (newer NMEA versions append some) still count in the
// checksum.
void SentenceParser::skipRest() {
    for (int c = look(); c >= 0 && !endsField(c); c = look()) take();
}

int SentenceParser::checksumResult(bool required) {
    if (look() != '*') return required ? sentenceRefused : sentenceDelivered;
    const unsigned char expected = checksum_;
    take();
    const int high = hexDigitValue(look());
    if (high < 0) return sentenceRefused;
    take();
    const int low = hexDigitValue(look());
    if (low < 0) return sentenceRefused;
    take();
    return (high * 16 + low) == expected ? sentenceDelivered : sentenceRefused;
}

int SentenceParser::finishLine(int result) {
    int c;
    do {
        c = take();
    } while (c >= 0 && c != '\r' && c != '\n');
    if (c < 0) return sentenceRefused;
    if (c == '\n') return result;
    // Some receivers end their lines in more than one CR.
    do {
        c = take();
    } while (c == '\r');
    return c == '\n' ? result : sentenceRefused;
}

SentenceParser::SentenceType SentenceParser::typeOfName() const {
    // Any two-letter talker but the proprietary "P" ones.
    if (std::strlen(field_) != 5 || !isUpper(field_[0]) || !isUpper(field_[1]) || field_[0] == 'P')
        return SentenceType::other;
    const char* type = field_ + 2;
    if (!std::strcmp(type, "GGA")) return SentenceType::gga;
    if (!std::strcmp(type, "GLL")) return SentenceType::gll;
    if (!std::strcmp(type, "GSV")) return SentenceType::gsv;
    if (!std::strcmp(type, "RMC")) return SentenceType::rmc;
    if (!std::strcmp(type, "GSA")) return SentenceType::gsa;
    return SentenceType::other;
}

int SentenceParser::parseSentence(ByteSource& source) {
    source_ = &source;
    for (;;) {
        const int c = source.peek();
        if (c < 0) return sentenceEnded;
        source.skip();
        if (c == '$') break;
    }
    cut_ = false;
    ended_ = false;
    overlong_ = false;
    checksum_ = 0;
    news_ = SentenceNews{};
    scratchNews_ = SentenceNews{};
    readField();
    const SentenceType type = typeOfName();
    int result = sentenceDelivered;
    // A GSA is delivered as any other sentence the records do not take; its fix mode counts
    // only when the checksum holds.
    bool newsValid = true;
    if (type == SentenceType::gsa) newsValid = parseGsa() == sentenceDelivered && !overlong_;
    else if (type != SentenceType::other) {
        scratch_ = working_;
        switch (type) {
        case SentenceType::gga: result = parseGga(); break;
        case SentenceType::gll: result = parseGll(); break;
        case SentenceType::gsv: result = parseGsv(); break;
        case SentenceType::rmc: result = parseRmc(); break;
        case SentenceType::gsa:
        case SentenceType::other: break;
        }
        // The pieces of a cut field would shift every later field into the wrong place.
        if (overlong_) result = sentenceRefused;
    }
    result = finishLine(result);
    if (ended_) return sentenceEnded;
    if (result == sentenceDelivered && type != SentenceType::other && type != SentenceType::gsa)
        working_ = scratch_;
    if (result == sentenceDelivered && newsValid) {
        news_ = scratchNews_;
        news_.position = type != SentenceType::other && type != SentenceType::gsa &&
                         type != SentenceType::gsv &&
                         (working_.flags & (receiverHasLatitude | receiverHasLongitude)) ==
                             (receiverHasLatitude | receiverHasLongitude);
    }
    return result;
}

// An angle field and its hemisphere field; the hemisphere's ending.
int SentenceParser::readCoordinate(int degreeDigits, std::int64_t* target, std::uint32_t flag) {
    readField();
    std::int64_t value = 0;
    const bool present = angleField(field_, degreeDigits, &value);
    const int ending = readField();
    if (present) {
        *target = value * hemisphereFactor(field_);
        scratch_.flags |= flag;
    }
    return ending;
}

void SentenceParser::readTime() {
    readField();
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;
    if (timeOfDayField(field_, &seconds, &nanoseconds) &&
        convertSecsToTime(seconds, nanoseconds, &scratch_.time))
        scratch_.flags |= receiverHasTime;
}

int SentenceParser::parseGga() {
    scratch_.kind = receiverPositionRecord;
    scratch_.flags = 0;
    readTime();
    readCoordinate(2, &scratch_.latitude, receiverHasLatitude);
    readCoordinate(3, &scratch_.longitude, receiverHasLongitude);
    readField();
    const bool fix = std::strlen(field_) == 1 && field_[0] != '0';
    readField();
    if (field_[0] != 0) scratchNews_.satellitesUsed = leadingNumber(field_);
    readField();
    double dilution = 0;
    if (decimalField(field_, &dilution)) scratchNews_.hdop = dilution;
    readField();
    if (altitudeField(field_, &scratch_.altitude)) scratch_.flags |= receiverHasAltitude;
    skipRest(); // unit, geoid separation, unit, age, station
    if (!fix) return sentenceRefused;
    return checksumResult(false);
}

int SentenceParser::parseGll() {
    scratch_.kind = receiverPositionRecord;
    scratch_.flags = 0;
    readCoordinate(2, &scratch_.latitude, receiverHasLatitude);
    // Sentences of the oldest receivers stop after the longitude.
    if (readCoordinate(3, &scratch_.longitude, receiverHasLongitude) == ',') {
        readTime();
        readField();
        if (std::strcmp(field_, "A") != 0) return sentenceRefused;
    }
    skipRest(); // mode
    return checksumResult(false);
}

int SentenceParser::parseGsv() {
    scratch_.kind = receiverSatelliteRecord;
    scratch_.flags = receiverSatelliteFlags;
    readField(); // messages
    readField(); // message number
    int ending = readField();
    scratch_.satellites.inView = leadingNumber(field_);
    // A garbled ratio field reads up to nine digits; three such fields overflow an int.
    std::int64_t sum = 0;
    int count = 0;
    // A group is number, elevation, azimuth, ratio; a lone field after the last group is the
    // signal identifier of newer receivers.
    while (ending == ',') {
        if (readField() != ',') break;
        readField(); // elevation
        if (readField() != ',') {
            ++count;
            break;
        }
        ending = readField();
        sum += leadingNumber(field_);
        ++count;
    }
    scratch_.satellites.meanRatio = count ? static_cast<std::int32_t>(sum / count) : 0;
    skipRest();
    return checksumResult(false);
}

int SentenceParser::parseRmc() {
    scratch_.kind = receiverPositionRecord;
    scratch_.flags = 0;
    readTime();
    readField();
    if (!std::strcmp(field_, "V")) return sentenceRefused;
    readCoordinate(2, &scratch_.latitude, receiverHasLatitude);
    readCoordinate(3, &scratch_.longitude, receiverHasLongitude);
    readField();
    scratchNews_.motion = true;
    scratchNews_.speedGiven = decimalField(field_, &scratchNews_.speedKnots);
    readField();
    scratchNews_.courseGiven = decimalField(field_, &scratchNews_.courseDegrees);
    readField();
    int day, month, year;
    if (dateField(field_, &day, &month, &year)) {
        CalendarTime date;
        convertDateToTime(day, month, year, &date);
        if (scratch_.flags & receiverHasTime) {
            addTimes(&scratch_.time, &date, &scratch_.time);
        } else {
            scratch_.time = date;
            scratch_.flags |= receiverHasTime;
        }
    }
    skipRest(); // variation, its letter, mode, navigational status
    return checksumResult(true);
}

int SentenceParser::parseGsa() {
    readField(); // selection mode
    readField();
    if (!std::strcmp(field_, "2") || !std::strcmp(field_, "3"))
        scratchNews_.fixDimension = field_[0] - '0';
    skipRest(); // satellites, dilutions, system
    return checksumResult(false);
}

} // namespace nimbra
