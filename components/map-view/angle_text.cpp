// Reading and writing the calibration dialog's angles: hemisphere letters, degree marks, decimals.
#include "angle_text.h"

#include <cstdio>

#include "kalmo/geodesy.h"
#include "kalmo/geometry.h"

namespace tavlo {
namespace {

// Converts between typed angles and signed world units. parseAngle moves a Reader over the text:
// an optional hemisphere letter, whole degrees, then either a decimal fraction or minutes and
// seconds after a degree mark. The part below a degree is kept as a whole number times a step, so
// the arithmetic stays in integers, and the total is checked against the axis limit before it is
// stored. formatAngle goes the other way. In both directions east and south are positive.
constexpr char16_t degreeMark = u'\u00B0';
constexpr char16_t minuteMark = u'\'';
constexpr char16_t secondMark = u'"';

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

char16_t upper(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

// A cursor over the text. peek and takeDigit do not check the end, so done() must be asked first.
// The observer hears only of digits read through takeDigit; excess decimals skipped by moving the
// position are not reported.
struct Reader {
    const char16_t* text;
    int end;
    int at = 0;
    AngleDigitObserver observer;
    void* user;

    bool done() const { return at >= end; }
    char16_t peek() const { return text[at]; }
    int takeDigit() {
        const int digit = text[at++] - u'0';
        if (observer != nullptr) observer(user, digit);
        return digit;
    }
};

// Minutes and seconds after the degree mark, as the numerator e over 3600 * d.
bool readSexagesimal(Reader& r, std::int64_t* e, std::int64_t* divisor) {
    // For 30'15.5" this gives minutes 30, seconds 15 and fraction 5 with d = 10, so e = 1815 * 10
    // + 5 = 18155 over 36000. Nothing at all after the degree mark is accepted as zero.
    std::int64_t minutes = 0, seconds = 0, fraction = 0;
    int fractionDigits = 0;
    bool haveMinutes = false, haveSeconds = false;
    while (!r.done()) {
        // Seconds close the angle, so whatever follows them is refused, including minutes.
        if (haveSeconds) return false;
        std::int64_t number = 0;
        int digits = 0;
        while (!r.done() && isDigit(r.peek())) {
            if (digits == 2) return false;
            number = number * 10 + r.takeDigit();
            ++digits;
        }
        // A number must end with its mark; one that runs to the end is not an angle.
        if (digits == 0 || r.done()) return false;
        const char16_t mark = r.text[r.at++];
        if (mark == minuteMark) {
            if (haveMinutes) return false;
            minutes = number;
            haveMinutes = true;
        } else if (mark == secondMark) {
            seconds = number;
            haveSeconds = true;
        } else if (mark == u'.') {
            seconds = number;
            while (!r.done() && isDigit(r.peek())) {
                // Two decimals of a second count and the rest is cut off, not rounded: 15.987 is
                // read as 15.98.
                if (fractionDigits < 2) {
                    fraction = fraction * 10 + r.takeDigit();
                    ++fractionDigits;
                } else {
                    ++r.at;
                }
            }
            if (r.done() || r.peek() != secondMark) return false;
            ++r.at;
            haveSeconds = true;
        } else {
            return false;
        }
    }
    // 60 itself is accepted for both, so 60' counts as one full degree.
    if (minutes > 60 || seconds > 60) return false;
    const std::int64_t d = fractionDigits == 0 ? 1 : (fractionDigits == 1 ? 10 : 100);
    *e = (minutes * 60 + seconds) * d + fraction;
    *divisor = 3600 * d;
    return true;
}

} // namespace

// Returns false without touching *value when the text is not an angle. The observer may by then
// have been told of digits that came before the mistake.
bool parseAngle(const char16_t* text, int length, AngleAxis axis, std::int64_t* value,
                AngleDigitObserver observer, void* user) {
    if (text == nullptr || value == nullptr) return false;
    // A negative length means the text runs to its terminator. Reading stops at angleTextLimit in
    // either case.
    int end = 0;
    while (end < angleTextLimit && (length < 0 || end < length) && text[end] != 0) ++end;
    Reader r{text, end, 0, observer, user};
    const bool longitude = axis == AngleAxis::longitude;

    // Without a letter the angle is positive. A letter of the other axis is refused, and there is
    // no minus sign: it would be met where a digit is expected.
    int sign = 1;
    if (!r.done()) {
        const char16_t letter = upper(r.peek());
        const char16_t positive = longitude ? u'E' : u'S';
        const char16_t negative = longitude ? u'W' : u'N';
        const char16_t otherA = longitude ? u'S' : u'E';
        const char16_t otherB = longitude ? u'N' : u'W';
        if (letter == positive) {
            ++r.at;
        } else if (letter == negative) {
            sign = -1;
            ++r.at;
        } else if (letter == otherA || letter == otherB) {
            return false;
        }
    }

    const int degreeDigits = longitude ? 3 : 2;
    std::int64_t degrees = 0;
    int digits = 0;
    while (!r.done() && isDigit(r.peek())) {
        // Refuses one digit too many, such as 123 for a latitude.
        if (digits == degreeDigits) return false;
        degrees = degrees * 10 + r.takeDigit();
        ++digits;
    }
    if (digits == 0) return false;

    std::int64_t e = 0;
    std::int64_t step = 0;
    if (r.done()) {
        // whole degrees
    } else if (r.peek() == u'.') {
        ++r.at;
        int counted = 0;
        std::int64_t d = 1;
        while (!r.done()) {
            if (!isDigit(r.peek())) return false;
            // Six decimals count: 12.1234567 gives e = 123456 with d = 1000000, and the 7 is
            // dropped. A point with nothing after it reads as whole degrees.
            if (counted < 6) {
                e = e * 10 + r.takeDigit();
                d *= 10;
                ++counted;
            } else {
                ++r.at;
            }
        }
        step = geometryWorldUnitsPerDegree / d;
    } else if (r.peek() == degreeMark) {
        ++r.at;
        std::int64_t divisor = 1;
        if (!readSexagesimal(r, &e, &divisor)) return false;
        step = geometryWorldUnitsPerDegree / divisor;
        // The division above drops its remainder, so the step is raised by one when there is a
        // part to scale. The product then lies above the exact value, by at most e units.
        if (e != 0) ++step;
    } else {
        return false;
    }

    // Three digits of degrees overflow 64 bits before the range check can refuse them.
    const __int128 magnitude = static_cast<__int128>(degrees) * geometryWorldUnitsPerDegree +
                               static_cast<__int128>(e) * step;
    // The limit applies to the size without the sign, so both hemispheres share it and the limit
    // itself is still allowed. Only after this check is the value narrowed to 64 bits.
    const __int128 limit = longitude ? geometryWorldLongitudeLimit : geometryWorldLatitudeLimit;
    if (magnitude > limit) return false;
    *value = static_cast<std::int64_t>(sign * magnitude);
    return true;
}

std::u16string formatAngle(std::int64_t value, AngleAxis axis) {
    // Zero lies in no hemisphere and gets no letter; it also has to be handled before the choice
    // below, which would call it west or north.
    if (value == 0) return u"0\u00B00'0.0\"";
    std::int32_t sign = 0, degrees = 0, minutes = 0, seconds = 0, fraction = 0;
    geometryDecimalToTimeFormat(value, 2, &sign, &degrees, &minutes, &seconds, &fraction);
    char letter;
    if (axis == AngleAxis::longitude) letter = value > 0 ? 'E' : 'W';
    else letter = value > 0 ? 'S' : 'N';
    char head[24];
    char tail[40];
    std::snprintf(head, sizeof head, "%c%d", letter, degrees);
    // The fraction is padded to two digits, so 5 seconds and 7 hundredths become 5.07 and not 5.7.
    std::snprintf(tail, sizeof tail, "%d'%d.%02d\"", minutes, seconds, fraction);
    std::u16string out;
    // Both halves are plain ASCII and widen character by character. The degree mark is not, so it
    // is inserted between them as a wide character.
    for (const char* p = head; *p != 0; ++p) out.push_back(static_cast<char16_t>(*p));
    out.push_back(degreeMark);
    for (const char* p = tail; *p != 0; ++p) out.push_back(static_cast<char16_t>(*p));
    return out;
}

} // namespace tavlo
