// A picture like a shaded map: smooth relief, fine texture and a grid of lines, so that JPEG
// and LZW compress it to realistic sizes.
#pragma once

#include <QImage>

#include <algorithm>
#include <cstdint>

namespace bench {

inline QImage makeShadedMap(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    std::uint32_t noise = 12345;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int grain = static_cast<int>(noise >> 28);
            const int relief = ((x / 7 + y / 5) % 160) + ((x * y) >> 19) % 40;
            const bool line = x % 500 < 2 || y % 500 < 2;
            row[x] = line ? qRgb(40, 40, 160)
                          : qRgb(std::min(255, 90 + relief + grain),
                                 std::min(255, 130 + relief / 2 + grain),
                                 std::min(255, 60 + relief / 3 + grain));
        }
    }
    return picture;
}

} // namespace bench
