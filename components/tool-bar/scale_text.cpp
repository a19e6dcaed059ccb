// Formatting the scale denominator as "1:N", "1:Nk" or "1:Nm" within a buffer.
#include "scale_text.h"

namespace orvik_bars {

// Large scales are shortened by cutting, not rounding: 999999 stays 1:999999, 1999999 becomes
// 1:1999k, and 100000000 becomes 1:100m.
int formatScaleText(int denominator, char16_t* buffer, int capacity) {
    if (buffer == nullptr || capacity < 1) return 0;
    long long shown = denominator;
    char16_t letter = 0;
    if (denominator >= 100000000) {
        shown = denominator / 1000000;
        letter = u'm';
    } else if (denominator >= 1000000) {
        shown = denominator / 1000;
        letter = u'k';
    }
    char16_t digits[24];
    int count = 0;
    const bool negative = shown < 0;
    // Negated as an unsigned number, which cannot overflow.
    unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(shown)
                                            : static_cast<unsigned long long>(shown);
    // Collects the digits from the last to the first; a do loop, so that zero still gives one
    // digit.
    do {
        digits[count++] = static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);

    char16_t whole[32];
    int length = 0;
    whole[length++] = u'1';
    whole[length++] = u':';
    if (negative) whole[length++] = u'-';
    while (count > 0) whole[length++] = digits[--count];
    if (letter != 0) whole[length++] = letter;

    // One unit is kept for the terminator: with a capacity of 5, 1:25000 is cut to 1:25 and 4 is
    // returned.
    const int kept = length < capacity - 1 ? length : capacity - 1;
    for (int i = 0; i < kept; ++i) buffer[i] = whole[i];
    buffer[kept] = 0;
    return kept;
}

} // namespace orvik_bars
