// UTF-8 inside the system, UTF-16 wherever a text is shown or handed to the platform.
//
// A byte that does not belong to a well-formed UTF-8 sequence (a stray continuation byte, a
// lead byte whose sequence is cut short or broken, an overlong form, an encoded surrogate, a
// value past U+10FFFF) becomes one U+FFFD, and decoding goes on at the next byte. A lone
// surrogate in UTF-16 becomes U+FFFD in UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvik::text {

// The UTF-16 form of a UTF-8 text; the empty text for null.
std::u16string toUtf16(std::string_view text);
std::u16string toUtf16(const char* text);
// The first length bytes of a text that need not be terminated; the empty text for null.
std::u16string toUtf16(const char* text, std::size_t length);

// A new zero-terminated UTF-16 copy of a zero-terminated UTF-8 text, for texts handed to
// another deliverable; released with free. Null for a null text or when memory ran out.
char16_t* newWideText(const char* text);
// Same, for the first length bytes of a text that need not be terminated.
char16_t* newWideText(const char* text, std::size_t length);

// The UTF-8 form of a UTF-16 text; the empty text for null.
std::string toUtf8(std::u16string_view text);
std::string toUtf8(const char16_t* text);

} // namespace orvik::text
