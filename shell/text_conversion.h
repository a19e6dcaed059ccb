// UTF-8 inside the system, UTF-16 at the platform boundary.
#pragma once

#include <string>

namespace orvik {

std::string toUtf8(const char16_t* text);
std::string toUtf8(const std::u16string& text);
std::u16string toUtf16(const std::string& text);

} // namespace orvik
