// The test pictures' BMP layout.
#include "bmp_picture.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

namespace orvik_test {

namespace {

// The 14-byte file header and the 40-byte information header; the pixels begin right behind them.
constexpr std::size_t headerBytes = 54;

// Writes the lowest byte first whatever the host's byte order: 54 becomes 36 00 00 00 in hex. The
// four bytes from at must lie within the file.
void put32(std::vector<unsigned char>& file, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

} // namespace

std::vector<unsigned char> bmpPicture(int width, int height, unsigned char fill,
                                      const PaintPixel& paint) {
    // Rows are padded to a multiple of four bytes, as BMP asks: a width of 4 needs 12 bytes and
    // gets 12, a width of 5 needs 15 and gets 16.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
    const std::size_t pixelBytes = rowBytes * static_cast<std::size_t>(height);
    std::vector<unsigned char> file(headerBytes + pixelBytes, fill);
    // The fill value covers the header too, so it is cleared first; the fields not set below,
    // compression among them, then read as 0.
    std::fill(file.begin(), file.begin() + headerBytes, 0);
    file[0] = 'B';
    file[1] = 'M';
    put32(file, 2, static_cast<std::uint32_t>(file.size()));
    put32(file, 10, headerBytes);
    put32(file, 14, 40);
    put32(file, 18, static_cast<std::uint32_t>(width));
    // A positive height means rows stored bottom up, so y = 0 in paint is the lowest row of the
    // picture.
    put32(file, 22, static_cast<std::uint32_t>(height));
    file[26] = 1;
    file[28] = 24;
    put32(file, 34, static_cast<std::uint32_t>(pixelBytes));
    if (paint) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                paint(x, y,
                      &file[headerBytes + static_cast<std::size_t>(y) * rowBytes +
                            static_cast<std::size_t>(x) * 3]);
    }
    return file;
}

std::string writeBmp(const std::string& path, int width, int height, unsigned char fill,
                     const PaintPixel& paint) {
    const std::vector<unsigned char> file = bmpPicture(width, height, fill, paint);
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
    return path;
}

} // namespace orvik_test
