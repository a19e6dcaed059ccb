// Reading NMEA fields: angles in world units, hemispheres, times, dates, altitudes and checksum
// digits.
#include "nmea_fields.h"

#include <charconv>
#include <cstring>
#include "kalmo/geometry.h"

namespace nimbra {

namespace {

constexpr std::int64_t unitsPerDegree = geometryWorldUnitsPerDegree;
// Digits of a minute's fraction beyond the eighth are far below a millimetre; the
// per-digit factor below loses more than it gains past them.
constexpr int fractionDigitsUsed = 8;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int twoDigits(const char* text) { return (text[0] - '0') * 10 + (text[1] - '0'); }

} // namespace

bool angleField(const char* field, int degreeDigits, std::int64_t* value) {
    // A field that is too short fails here, because its terminating zero is no digit and the loop
    // stops before reading past the end.
    for (int i = 0; i < degreeDigits + 2; ++i)
        if (!isDigit(field[i])) return false;
    std::int64_t degrees = 0;
    for (int i = 0; i < degreeDigits; ++i) degrees = degrees * 10 + (field[i] - '0');
    const std::int64_t minutes = twoDigits(field + degreeDigits);
    // Three degree digits reach 999, past what 64 bits hold at 2^54 units per degree; such a
    // field is garbage on the line and counts as absent.
    std::int64_t result = 0;
    // At 2^54 units per degree, 511 degrees still fit, while 512 would be 2^63, one past the
    // largest value. The minutes are multiplied before the division by 60, so less than one unit
    // is lost.
    if (__builtin_mul_overflow(degrees, unitsPerDegree, &result) ||
        __builtin_add_overflow(result, (minutes * unitsPerDegree) / 60, &result))
        return false;
    const char* rest = field + degreeDigits + 2;
    if (*rest == '.') {
        ++rest;
        std::int64_t fraction = 0;
        std::int64_t scale = 1;
        int used = 0;
        for (; isDigit(*rest); ++rest) {
            // Further digits are stepped over rather than ending the loop, so the check for the
            // terminating zero still covers the whole field.
            if (used == fractionDigitsUsed) continue;
            fraction = fraction * 10 + (*rest - '0');
            scale *= 10;
            ++used;
        }
        if (*rest) return false;
        // Dividing the unit first keeps the product inside 64 bits. For "4807.038" with two degree
        // digits, fraction is 38 and scale 1000, so 38 * (unitsPerDegree / 60000) is added to 48
        // degrees and 7 minutes.
        if (__builtin_add_overflow(result, fraction * (unitsPerDegree / (60 * scale)), &result))
            return false;
    } else if (*rest) {
        return false;
    }
    *value = result;
    return true;
}

int hemisphereFactor(const char* field) {
    if (!field[0]) return 1;
    if (field[1]) return 0;
    switch (field[0]) {
    case 'E':
    case 'S': return 1;
    case 'N':
    case 'W': return -1;
    default: return 0;
    }
}

bool timeOfDayField(const char* field, std::int64_t* seconds, std::int64_t* nanoseconds) {
    for (int i = 0; i < 6; ++i)
        if (!isDigit(field[i])) return false;
    std::int64_t fraction = 0;
    const char* rest = field + 6;
    if (*rest == '.') {
        std::int64_t scale = 100000000;
        for (++rest; isDigit(*rest); ++rest) {
            fraction += (*rest - '0') * scale;
            // ".25" gives 200000000 + 50000000 nanoseconds. After nine digits scale reaches 0, and
            // later digits add nothing.
            scale /= 10;
        }
    }
    if (*rest) return false;
    *seconds = twoDigits(field) * 3600 + twoDigits(field + 2) * 60 + twoDigits(field + 4);
    *nanoseconds = fraction;
    return true;
}

bool dateField(const char* field, int* day, int* month, int* year) {
    for (int i = 0; i < 6; ++i)
        if (!isDigit(field[i])) return false;
    if (field[6]) return false;
    const int d = twoDigits(field);
    const int m = twoDigits(field + 2);
    if (d < 1 || d > 31 || m < 1 || m > 12) return false;
    *day = d;
    *month = m;
    *year = 2000 + twoDigits(field + 4);
    return true;
}

bool altitudeField(const char* field, std::int64_t* millimetres) {
    const char* at = field;
    const bool negative = *at == '-';
    if (negative) ++at;
    std::int64_t digits = 0;
    int digitCount = 0;
    int fractionDigits = -1; // -1 until the "." is met
    for (; *at; ++at) {
        if (*at == '.') {
            if (fractionDigits >= 0) return false;
            fractionDigits = 0;
            continue;
        }
        if (!isDigit(*at)) return false;
        // Fifteen digits keep value * 1000 inside 64 bits.
        if (++digitCount > 15) return false;
        digits = digits * 10 + (*at - '0');
        if (fractionDigits >= 0) ++fractionDigits;
    }
    // Refuses an empty field, a lone "-" and a lone ".", which all get past the loop.
    if (digitCount == 0) return false;
    std::int64_t scale = 1;
    for (int i = 0; i < fractionDigits; ++i) scale *= 10;
    // For "-12.3456", digits is 123456 and scale 10000, so value is 12345 and the result -12345.
    // Without a point fractionDigits is -1 and scale stays 1.
    const std::int64_t value = digits * 1000 / scale;
    *millimetres = negative ? -value : value;
    return true;
}

int leadingNumber(const char* field) {
    int value = 0;
    // The limit is tested before a digit is added, so the result is at most 999999999 and fits an
    // int.
    for (; isDigit(*field) && value < 100000000; ++field) value = value * 10 + (*field - '0');
    return value;
}

bool decimalField(const char* field, double* value) {
    const char* end = field + std::strlen(field);
    // from_chars would accept a leading minus, "inf" and "nan"; asking for a digit first keeps
    // them out.
    if (field == end || !isDigit(*field)) return false;
    double parsed = 0;
    const auto [last, error] = std::from_chars(field, end, parsed, std::chars_format::fixed);
    if (error != std::errc() || last != end) return false;
    *value = parsed;
    return true;
}

// Takes an int so that the -1 SentenceParser::look gives for a cut sentence can be passed in and
// comes out as -1.
int hexDigitValue(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

} // namespace nimbra
