// Numbers and words in calibration texts: C-locale decimals only, whatever the user's locale.
#pragma once

#include <string_view>

namespace georef {

// Without spaces, tabs or a carriage return at either end.
std::string_view trimmed(std::string_view text);

// The whole text as one finite decimal number ("12", "-0.5", "1e-3"); false otherwise.
bool parseNumber(std::string_view text, double* value);

} // namespace georef
