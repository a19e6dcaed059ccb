// The image tests' scratch folder, pictures written on the spot, GIFs built by hand, pixels.
#include "image_fixture.h"

#include <QBuffer>
#include <QImageWriter>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "decoder_module.h"
#include "platform/draw.h"
#include "platform/window.h"
#include "removed_at_exit.h"

// Gives the image tests a platform layer, a scratch folder per test, and helpers that write
// pictures and read pixels back. The suite set-up points XDG_RUNTIME_DIR at a temporary folder and
// then starts the platform; each test gets its own folder, which its tear-down removes. Pictures
// come from QImage or, for GIFs, from a small hand-made encoder that controls the palette and the
// transparent index exactly. Tests compare the decoded result through bitmapPixels and scalar.
void ImageTest::SetUpTestSuite() {
    // Static, so further suites that run this set-up in the same process keep the same folder.
    static const std::string runtime = orvik_test::folderRemovedAtExit("image-runtime");
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    // The test thread is the user-interface thread, as the shell's start-up thread is.
    ASSERT_EQ(platformInitialise(), 0);
}

void ImageTest::SetUp() {
    // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer to a
    // literal.
    char pattern[] = "/tmp/image-test-XXXXXX";
    const char* made = mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    scratch = made;
    // The directory is a process-wide setting that a test may have changed, so each test starts by
    // resetting it. It matters only until a module has been loaded, since that one is remembered.
    kalmo_image::setDecoderDirectory(ORVIK_PROGRAM_DIR);
}

void ImageTest::TearDown() {
    // With an error code passed in, a failed removal is ignored instead of throwing out of the
    // tear-down.
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
}

std::string ImageTest::pathOf(const std::string& name) const { return scratch + "/" + name; }

std::string ImageTest::writeFile(const std::string& name,
                                 const std::vector<unsigned char>& bytes) const {
    const std::string path = pathOf(name);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    EXPECT_TRUE(out.good()) << path;
    return path;
}

std::string ImageTest::writeText(const std::string& name, const std::string& text) const {
    return writeFile(name, std::vector<unsigned char>(text.begin(), text.end()));
}

std::string ImageTest::writePicture(const std::string& name, const QImage& picture,
                                    const char* format, int quality) const {
    const std::string path = pathOf(name);
    EXPECT_TRUE(picture.save(QString::fromStdString(path), format, quality)) << path;
    return path;
}

std::vector<unsigned char> ImageTest::readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

QImage patternPicture(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Each channel depends on the position differently, so flipped, shifted or
            // channel-swapped pixels show up. Pixel (1, 2) is red 37, green 106, blue 33; the
            // masks wrap larger products, so x = 7 gives red 259 - 256 = 3.
            picture.setPixel(x, y, qRgb((x * 37) & 0xFF, (y * 53) & 0xFF, ((x + y) * 11) & 0xFF));
        }
    }
    return picture;
}

namespace {

// LZW codes LSB first, packed into data sub-blocks.
class GifCodeWriter {
public:
    // At most 7 bits wait between calls. Putting 256 and then 5, both 9 bits wide, emits 0x00 and
    // keeps one set bit; the 5 lands above it, giving 0x0B, with two zero bits left over.
    void put(unsigned code, int width) {
        accumulator |= code << filled;
        filled += width;
        while (filled >= 8) {
            bytes.push_back(static_cast<unsigned char>(accumulator & 0xFF));
            accumulator >>= 8;
            filled -= 8;
        }
    }
    // Call this once, after the last code: the leftover bits are padded to a byte but stay
    // pending, so a second call would add that byte again.
    std::vector<unsigned char> blocks() {
        if (filled > 0) {
            bytes.push_back(static_cast<unsigned char>(accumulator & 0xFF));
        }
        std::vector<unsigned char> out;
        // A sub-block's length is a single byte, hence the 255 limit. 300 bytes become blocks of
        // 255 and 45, followed by the zero length that ends the list.
        for (std::size_t at = 0; at < bytes.size(); at += 255) {
            const std::size_t count = std::min<std::size_t>(255, bytes.size() - at);
            out.push_back(static_cast<unsigned char>(count));
            out.insert(out.end(), bytes.begin() + at, bytes.begin() + at + count);
        }
        out.push_back(0);
        return out;
    }

private:
    std::vector<unsigned char> bytes;
    unsigned accumulator = 0;
    int filled = 0;
};

// GIF stores 16-bit numbers low byte first: 300 becomes 0x2C, 0x01.
void put16(std::vector<unsigned char>& out, int value) {
    out.push_back(static_cast<unsigned char>(value & 0xFF));
    out.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

} // namespace

// The indices run row by row and should number width times height. Palette colours are 0xRRGGBB,
// and entries beyond the palette are black. A negative transparentIndex leaves the transparency
// block out.
std::vector<unsigned char> makeGif(int width, int height, const std::vector<std::uint32_t>& palette,
                                   const std::vector<unsigned char>& indices,
                                   int transparentIndex) {
    // A 256-colour table with 8-bit codes; a clear code before every pixel keeps the code
    // width fixed at 9 bits, so no compression is needed to write a valid stream.
    std::vector<unsigned char> out{'G', 'I', 'F', '8', '9', 'a'};
    put16(out, width);
    put16(out, height);
    out.push_back(0xF7); // global table of 256 entries
    out.push_back(0);
    out.push_back(0);
    for (int entry = 0; entry < 256; ++entry) {
        const std::uint32_t colour = entry < static_cast<int>(palette.size()) ? palette[entry] : 0;
        out.push_back(static_cast<unsigned char>(colour >> 16));
        out.push_back(static_cast<unsigned char>(colour >> 8));
        out.push_back(static_cast<unsigned char>(colour));
    }
    if (transparentIndex >= 0) {
        out.insert(out.end(), {0x21, 0xF9, 0x04, 0x01, 0x00, 0x00,
                               static_cast<unsigned char>(transparentIndex), 0x00});
    }
    out.push_back(0x2C);
    put16(out, 0);
    put16(out, 0);
    put16(out, width);
    put16(out, height);
    out.push_back(0);
    // The minimum code size of 8 makes 256 the clear code and 257 the end code, with codes
    // starting at 9 bits.
    out.push_back(8);
    GifCodeWriter codes;
    for (unsigned char index : indices) {
        codes.put(256, 9);
        codes.put(index, 9);
    }
    codes.put(257, 9);
    const std::vector<unsigned char> blocks = codes.blocks();
    out.insert(out.end(), blocks.begin(), blocks.end());
    out.push_back(0x3B);
    return out;
}

// Returns the pixels row by row as 0xRRGGBB with the alpha byte stripped; opaque tells whether
// every alpha was 0xFF. If the bitmap cannot be read the result is empty and opaque is left
// untouched.
std::vector<std::uint32_t> bitmapPixels(const Image* image, bool* opaque) {
    std::vector<std::uint32_t> pixels;
    PlatformSize size{};
    int bytesPerRow = 0;
    const std::uint32_t* memory = bitmapGetPixels(image->bitmap, &bytesPerRow);
    if (memory == nullptr || bitmapGetSize(image->bitmap, &size) != 1) {
        return pixels;
    }
    *opaque = true;
    for (int y = 0; y < size.height; ++y) {
        // The row stride is in bytes and may exceed the visible width, so the row's start is found
        // with byte arithmetic.
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const unsigned char*>(memory) +
                                                   static_cast<std::ptrdiff_t>(y) * bytesPerRow);
        for (int x = 0; x < size.width; ++x) {
            *opaque = *opaque && (row[x] >> 24) == 0xFF;
            pixels.push_back(row[x] & 0xFFFFFFu);
        }
    }
    return pixels;
}

std::int64_t scalar(const GeometryObject& object, int index) {
    return geometryGetScalar(&object, index);
}
