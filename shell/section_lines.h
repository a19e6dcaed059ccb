// The lines of one of the shell's own profile sections, as their readers take them: split at
// LF, any CR before it dropped (a profile edited on another system).
#pragma once

#include <cstring>
#include <string>

namespace orvik {

template <class Take>
void forEachSectionLine(const char* text, Take take) {
    for (const char* at = text; at != nullptr && *at != '\0';) {
        const char* end = std::strchr(at, '\n');
        std::string line = end != nullptr ? std::string(at, end) : std::string(at);
        at = end != nullptr ? end + 1 : at + line.size();
        while (!line.empty() && line.back() == '\r') line.pop_back();
        take(line);
    }
}

} // namespace orvik
