// The field conversions of NMEA 0183 sentences: angles, hemispheres, times of day, dates and
// altitudes, and the checksum's hexadecimal digits. Each takes one zero-terminated field; a field
// that is empty or not of its form counts as absent.
#pragma once

#include <cstdint>

namespace nimbra {

// ddmm.mmm (degreeDigits 2) or dddmm.mmm (3) in world units, unsigned; false when absent.
bool angleField(const char* field, int degreeDigits, std::int64_t* value);
// The factor a hemisphere field applies: +1 for "E", "S" or an empty field, -1 for "N" or
// "W", 0 for anything else.
int hemisphereFactor(const char* field);
// hhmmss[.sss]: seconds of the day and the nanoseconds of the fraction; false when absent.
bool timeOfDayField(const char* field, std::int64_t* seconds, std::int64_t* nanoseconds);
// ddmmyy, the year counted from 2000; false when absent or not a calendar day.
bool dateField(const char* field, int* day, int* month, int* year);
// [-]digits[.digits] in millimetres, truncated; false when absent.
bool altitudeField(const char* field, std::int64_t* millimetres);
// The decimal value of the leading digits, 0 for none (the ratio and count fields).
int leadingNumber(const char* field);
// digits[.digits], the whole field, not negative (speeds and courses); false when absent or of
// another form.
bool decimalField(const char* field, double* value);
// A checksum digit's value (0-9, A-F, a-f); -1 for any other byte.
int hexDigitValue(int c);

} // namespace nimbra
