// The tool bar's and the list's texts from arbitrary configuration bytes: a scale denominator,
// a narrow text of any bytes and length, and a strip of any size with a title of any width.
// A row text of any claimed size is copied into a row buffer. Nothing may be written past its
// buffer and every laid-out control keeps a non-negative size.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "orvik/text.h"
#include "scale_text.h"
#include "strip_layout.h"
#include "wide_text.h"
#include "sanitizer_options.h"

namespace {

std::int32_t takeInt(const std::uint8_t*& data, std::size_t& size) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4 && size > 0; ++i, ++data, --size) value = (value << 8) | *data;
    return static_cast<std::int32_t>(value);
}

void check(bool condition) {
    if (!condition) __builtin_trap();
}

void checkRect(const PlatformRect& rect) {
    check(rect.right >= rect.left);
    check(rect.bottom >= rect.top);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::int32_t denominator = takeInt(data, size);
    const int capacity = static_cast<int>(static_cast<std::uint32_t>(takeInt(data, size)) % 20);

    // The bar's own buffer, then any smaller one; the guard unit after it must survive.
    char16_t buffer[orvik_bars::scaleTextCapacity + 1];
    buffer[orvik_bars::scaleTextCapacity] = 0xBEEF;
    const int length =
        orvik_bars::formatScaleText(denominator, buffer, orvik_bars::scaleTextCapacity);
    check(buffer[orvik_bars::scaleTextCapacity] == 0xBEEF);
    check(length >= 0 && length < orvik_bars::scaleTextCapacity && buffer[length] == 0);
    check(buffer[0] == u'1' && buffer[1] == u':');
    if (capacity <= orvik_bars::scaleTextCapacity) {
        char16_t small[orvik_bars::scaleTextCapacity + 1];
        small[capacity] = 0xBEEF;
        const int cut = orvik_bars::formatScaleText(denominator, small, capacity);
        check(small[capacity] == 0xBEEF);
        if (capacity > 0) check(cut < capacity && small[cut] == 0);
    }

    PlatformRect client{};
    client.left = takeInt(data, size);
    client.top = takeInt(data, size);
    client.right = takeInt(data, size);
    client.bottom = takeInt(data, size);
    orvik_bars::StripContents contents;
    contents.client = client;
    contents.titleWidth = takeInt(data, size);
    const std::int32_t parts = takeInt(data, size);
    contents.menu = (parts & 1) != 0;
    contents.scale = (parts & 2) != 0;
    contents.status = (parts & 4) != 0;
    const orvik_bars::StripLayout layout = orvik_bars::layOutStrip(contents);
    checkRect(layout.title);
    checkRect(layout.stepUpCoarse);
    checkRect(layout.stepUpFine);
    checkRect(layout.scaleText);
    checkRect(layout.stepDownFine);
    checkRect(layout.stepDownCoarse);
    checkRect(layout.status);

    // The rest is a narrow text exactly as long as it is, without a terminator of its own.
    char* narrow = static_cast<char*>(std::malloc(size + 1));
    if (narrow == nullptr) return 0;
    if (size > 0) std::memcpy(narrow, data, size);
    char16_t* wide = orvik::text::newWideText(narrow, size);
    if (wide != nullptr) {
        const std::size_t units = orvik_bars::wideLength(wide, size + 1);
        check(units <= size);
        for (std::size_t i = 0; i < units; ++i) {
            if (wide[i] >= 0xD800 && wide[i] <= 0xDBFF)
                check(i + 1 < units && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF);
        }
        // A row text handed out as a block of any claimed size, into a buffer of any room.
        char16_t row[21];
        row[capacity] = 0xBEEF;
        const long long claimed = static_cast<long long>(size) * 2 - (denominator & 3);
        const int copied = orvik_bars::copyWideText(wide, claimed, row, capacity);
        check(row[capacity] == 0xBEEF);
        if (capacity > 0) check(copied < capacity && row[copied] == 0);
        std::free(wide);
    }
    narrow[size] = 0;
    std::free(orvik::text::newWideText(narrow));
    std::free(narrow);
    return 0;
}
