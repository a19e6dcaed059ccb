// Measuring wide texts up to a limit and copying them within their block and a buffer.
#include "wide_text.h"

namespace orvik_bars {

std::size_t wideLength(const char16_t* text, std::size_t limit) {
    if (text == nullptr) return 0;
    std::size_t n = 0;
    while (n < limit && text[n] != 0) ++n;
    return n;
}

int copyWideText(const char16_t* text, long long sizeBytes, char16_t* buffer, int capacity) {
    if (buffer == nullptr || capacity < 1) return 0;
    const long long available = text != nullptr && sizeBytes > 0 ? sizeBytes / 2 : 0;
    int n = 0;
    while (n < capacity - 1 && n < available && text[n] != 0) {
        buffer[n] = text[n];
        ++n;
    }
    buffer[n] = 0;
    return n;
}

} // namespace orvik_bars
