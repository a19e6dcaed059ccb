// The 24-bit uncompressed BMP pictures that the tests and the benchmarks feed the Database.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace orvik_test {

// Paints one pixel; bgr points at its blue, green and red bytes in the file.
using PaintPixel = std::function<void(int x, int y, unsigned char* bgr)>;

// The whole file: a 54-byte header, then every pixel and row padding byte set to fill, then
// paint, when given, called for each pixel in file order (rows bottom up, left to right).
std::vector<unsigned char> bmpPicture(int width, int height, unsigned char fill = 0x40,
                                      const PaintPixel& paint = {});

// Writes bmpPicture(width, height, fill, paint) to path, making its folder; path comes back
// for the caller to hand on.
std::string writeBmp(const std::string& path, int width, int height, unsigned char fill = 0x40,
                     const PaintPixel& paint = {});

} // namespace orvik_test
