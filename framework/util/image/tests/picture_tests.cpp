// Real pictures through the real decoder module: every format, their pixels, the size limit
// and broken files.
#include <QColor>
#include <QImageWriter>

#include <turbojpeg.h>

#include "image_fixture.h"

namespace {

// Each test puts a picture file in the scratch folder, made by Qt's writer, makeGif or turbojpeg,
// hands its path to produceImage with a null window, and checks the image or the null that comes
// back. The format tests bring the source through sourcePixels and the result through bitmapPixels
// to the same form, 0x00RRGGBB values row by row, so both can be walked with one index and
// measured by channelDistance. The size, damage and missing-file tests look mainly at whether an
// image is made at all. An image that is made belongs to the test, which passes it to releaseImage
// once its checks are done.
struct FormatCase {
    const char* name;
    const char* format; // Qt's writer, or null for the GIF made here
    int tolerance;      // per channel; JPEG is lossy
    bool blocksOnly;    // compare only the insides of flat blocks (chroma blurs their edges)
    QImage::Format stored = QImage::Format_RGB32; // what the file holds, and the reader gives
};

// GoogleTest finds this overload through the argument's namespace and uses it to show the
// parameter in messages; without it a case would be printed as raw bytes.
void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.name; }

// Leaves out two pixels along each side of a 16 x 16 block, so 12 x 12 pixels of it are compared.
// For x = 17 the remainder is 1 and the pixel is skipped, 18 gives 2 and counts, 30 gives 14 and
// is skipped again.
bool insideBlock(int x, int y) {
    return x % 16 >= 2 && x % 16 <= 13 && y % 16 >= 2 && y % 16 <= 13;
}

std::vector<std::uint32_t> sourcePixels(const QImage& picture) {
    std::vector<std::uint32_t> pixels;
    // Grey, palette and alpha pictures all become RGB32 first, so one comparison serves every
    // stored format. The mask below then drops the top byte, which bitmapPixels leaves out as
    // well.
    const QImage shown = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            pixels.push_back(shown.pixel(x, y) & 0xFFFFFFu);
        }
    }
    return pixels;
}

// The result is the largest difference in one channel, not a sum: 0x0C2238 against 0x0D2538
// differs by 1 in red and 3 in green and gives 3. The top byte takes no part.
int channelDistance(std::uint32_t a, std::uint32_t b) {
    int worst = 0;
    for (int shift : {0, 8, 16}) {
        // Both channels are made int before the subtraction, because an unsigned 3 - 5 would wrap
        // to a huge number instead of giving -2.
        worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                         static_cast<int>((b >> shift) & 0xFF)));
    }
    return worst;
}

// Flat 16 x 16 blocks survive JPEG's chroma subsampling almost unchanged.
QImage blockPicture(int width, int height) {
    static const QRgb colours[] = {qRgb(200, 30, 40),   qRgb(20, 180, 60), qRgb(30, 40, 210),
                                   qRgb(240, 240, 240), qRgb(10, 10, 10),  qRgb(250, 200, 0)};
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // One block to the right moves one colour on and one block down moves two, so blocks
            // that share a side never have the same colour. Pixel (20, 40) lies in column 1, row
            // 2, which gives index 1 + 4 = 5, the yellow.
            picture.setPixel(x, y, colours[(x / 16 + 2 * (y / 16)) % 6]);
        }
    }
    return picture;
}

// ImageTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base.
class ImageFormatTest : public ImageTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(ImageFormatTest, DecodesToTheSourcePixels) {
    const FormatCase& c = GetParam();
    const int width = 48;
    const int height = 100; // more rows than one converted band
    QImage source;
    std::string path;
    if (c.format == nullptr) {
        std::vector<std::uint32_t> palette;
        std::vector<unsigned char> indices;
        for (int entry = 0; entry < 256; ++entry) {
            // Blue grows by 7 per entry, and as 7 is odd the low byte takes 256 different values,
            // so no two entries share a colour and a mixed-up index shows as a wrong pixel.
            // Entries 254 and 255 pass 24 bits: 255 gives 0x010203F9, which the mask cuts to
            // 0x0203F9.
            palette.push_back(static_cast<std::uint32_t>(entry * 0x010307) & 0xFFFFFFu);
        }
        source = QImage(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // The mask keeps the index inside the 256 palette entries. The last pixel, (47,
                // 99), gives 235 + 297 = 532, which becomes 20.
                const unsigned char index = static_cast<unsigned char>((x * 5 + y * 3) & 0xFF);
                indices.push_back(index);
                source.setPixel(x, y, 0xFF000000u | palette[index]);
            }
        }
        path = writeFile("picture.gif", makeGif(width, height, palette, indices, -1));
    } else {
        // The conversion happens before the picture is saved and the converted picture is kept as
        // the source. Going to Indexed8 can change colours, so comparing with the picture from
        // before the conversion would blame the decoder for that change.
        source = (c.blocksOnly ? blockPicture(width, height) : patternPicture(width, height))
                     .convertToFormat(c.stored);
        path = writePicture(std::string("picture.") + c.name, source, c.format, 100);
    }

    Image* image = produceImage(nullptr, path.c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(scalar(image->size.header, 0), width);
    EXPECT_EQ(scalar(image->size.header, 1), height);
    bool opaque = false;
    const std::vector<std::uint32_t> decoded = bitmapPixels(image, &opaque);
    const std::vector<std::uint32_t> expected = sourcePixels(source);
    // The loop below reads both lists with the same index, so unequal lengths have to end the test
    // here.
    ASSERT_EQ(decoded.size(), expected.size());
    EXPECT_TRUE(opaque);
    int worst = 0;
    std::size_t worstAt = 0;
    for (std::size_t at = 0; at < expected.size(); ++at) {
        // The list is row by row, so the remainder by the width is x and the quotient is y: index
        // 100 at width 48 is pixel (4, 2).
        if (c.blocksOnly &&
            !insideBlock(static_cast<int>(at % width), static_cast<int>(at / width))) {
            continue;
        }
        const int distance = channelDistance(decoded[at], expected[at]);
        if (distance > worst) {
            worst = distance;
            worstAt = at;
        }
    }
    // Only the worst pixel is reported, with its place and both colours, rather than up to 4800
    // separate failures. When everything matches, worstAt stays 0, which is still a valid index
    // for the message.
    EXPECT_LE(worst, c.tolerance) << "pixel " << worstAt % width << "," << worstAt / width << ": "
                                  << std::hex << decoded[worstAt] << " for " << expected[worstAt];
    releaseImage(image);
}

// The lossless formats must match exactly, while JPEG may be off by 4 per channel inside its
// blocks. A case without a fifth value is stored as RGB32. The name serves both as the test's
// name, where GoogleTest takes only letters, digits and underscores, and as the file's ending, so
// "picture.png_grey" has to decode without a usual extension.
INSTANTIATE_TEST_SUITE_P(
    ImageFormats, ImageFormatTest,
    ::testing::Values(FormatCase{"png", "PNG", 0, false},
                      FormatCase{"png_grey", "PNG", 0, false, QImage::Format_Grayscale8},
                      FormatCase{"png_opaque_alpha", "PNG", 0, false, QImage::Format_ARGB32},
                      FormatCase{"bmp", "BMP", 0, false},
                      FormatCase{"bmp_palette", "BMP", 0, false, QImage::Format_Indexed8},
                      FormatCase{"gif", nullptr, 0, false}, FormatCase{"jpg", "JPG", 4, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A picture of one pixel in each format.
TEST_F(ImageTest, SinglePixelPictureHasUnitSizeAndZeroRectangle) {
    QImage dot(1, 1, QImage::Format_RGB32);
    dot.setPixel(0, 0, qRgb(12, 34, 56));
    const std::vector<std::string> paths{writePicture("dot.png", dot, "PNG"),
                                         writePicture("dot.bmp", dot, "BMP"),
                                         writePicture("dot.jpg", dot, "JPG", 100),
                                         writeFile("dot.gif", makeGif(1, 1, {0x0C2238u}, {0}, -1))};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        Image* image = produceImage(nullptr, path.c_str());
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(scalar(image->size.header, 0), 1);
        EXPECT_EQ(scalar(image->size.header, 1), 1);
        for (int index = 0; index < 4; ++index) {
            // The rectangle holds the first and last pixel positions rather than a width and
            // height, so a side of 1 ends at 0.
            EXPECT_EQ(scalar(image->pictureRectangle.header, index), 0);
        }
        bool opaque = false;
        const std::vector<std::uint32_t> pixels = bitmapPixels(image, &opaque);
        ASSERT_EQ(pixels.size(), 1u);
        // All four formats share this tolerance, which is there for JPEG. The expected value
        // 0x0C2238 is the dot's colour (12, 34, 56) in hexadecimal.
        EXPECT_LE(channelDistance(pixels[0], 0x0C2238u), 3);
        releaseImage(image);
    }
}

// Transparent parts of a picture come out as white, opaque parts unchanged.
TEST_F(ImageTest, TransparentPixelsShowWhite) {
    QImage png(2, 1, QImage::Format_ARGB32);
    png.setPixel(0, 0, qRgba(10, 20, 30, 0));
    png.setPixel(1, 0, qRgba(10, 20, 30, 255));
    // The transparent and the opaque pixel carry the same colour, (10, 20, 30) or 0x0A141E, in
    // both files. White can therefore come only from the alpha value or the transparent index, not
    // from the stored colour.
    const std::vector<std::string> paths{
        writePicture("clear.png", png, "PNG"),
        writeFile("clear.gif", makeGif(2, 1, {0x0A141Eu, 0x0A141Eu}, {0, 1}, 0))};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        Image* image = produceImage(nullptr, path.c_str());
        ASSERT_NE(image, nullptr);
        bool opaque = false;
        const std::vector<std::uint32_t> pixels = bitmapPixels(image, &opaque);
        EXPECT_TRUE(opaque);
        EXPECT_EQ(pixels, (std::vector<std::uint32_t>{0xFFFFFFu, 0x0A141Eu}));
        releaseImage(image);
    }
}

// Up to 10000 pixels either way is produced; one more is refused before any bitmap is made.
TEST_F(ImageTest, SizeLimitIsTenThousandPixelsEitherWay) {
    struct LimitCase {
        const char* name;
        const char* format;
        int width;
        int height;
        bool produced;
    };
    // The cases sit on both sides of the limit, at 10000 and 10001, and try the width and the
    // height separately, so a check that covers only one side would fail here.
    const LimitCase cases[] = {
        {"wide.png", "PNG", 10000, 1, true},    {"wider.png", "PNG", 10001, 1, false},
        {"high.bmp", "BMP", 1, 10000, true},    {"higher.bmp", "BMP", 1, 10001, false},
        {"wide.jpg", "JPG", 10000, 8, true},    {"wider.jpg", "JPG", 10001, 8, false},
        {"higher.jpg", "JPG", 8, 10001, false},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        QImage picture(c.width, c.height, QImage::Format_RGB32);
        picture.fill(qRgb(90, 120, 150));
        const std::string path = writePicture(c.name, picture, c.format);
        Image* image = produceImage(nullptr, path.c_str());
        EXPECT_EQ(image != nullptr, c.produced);
        if (image != nullptr) {
            EXPECT_EQ(scalar(image->size.header, 0), c.width);
            EXPECT_EQ(scalar(image->size.header, 1), c.height);
            releaseImage(image);
        }
    }
    // A GIF whose header claims more than the limit.
    std::vector<unsigned char> gif = makeGif(2, 1, {0, 0xFFFFFFu}, {0, 1}, -1);
    // GIF stores its sizes with the low byte first, so 0x11 and 0x27 read as 0x2711, which is
    // 10001.
    gif[6] = 0x11; // logical screen 10001 wide
    gif[7] = 0x27;
    // The image descriptor comes after the 6-byte signature, the 7-byte screen descriptor and a
    // palette of 256 three-byte entries, at offset 781. This needs makeGif to write the full
    // palette and nothing between it and the descriptor. The width is at bytes 5 and 6 of the
    // descriptor, after the separator and two 2-byte positions, and has to agree with the screen's
    // width.
    const std::size_t descriptor = 6 + 7 + 256 * 3;
    gif[descriptor + 5] = 0x11;
    gif[descriptor + 6] = 0x27;
    const std::string path = writeFile("wider.gif", gif);
    EXPECT_EQ(produceImage(nullptr, path.c_str()), nullptr);
}

// Files that are not whole pictures give null, whatever their format.
TEST_F(ImageTest, BrokenFilesGiveNull) {
    const QImage picture = patternPicture(64, 48);
    const std::vector<unsigned char> jpeg = readFile(writePicture("whole.jpg", picture, "JPG", 90));
    const std::vector<unsigned char> png = readFile(writePicture("whole.png", picture, "PNG"));
    const std::vector<unsigned char> bmp = readFile(writePicture("whole.bmp", picture, "BMP"));
    std::vector<unsigned char> indices(64 * 48, 3);
    const std::vector<unsigned char> gif =
        makeGif(64, 48, {0, 0xFF, 0xFF00, 0xFF0000}, indices, -1);

    // The number of bytes to keep must not exceed the file's length, since the end iterator is
    // computed without a check.
    auto cut = [](const std::vector<unsigned char>& bytes, std::size_t keep) {
        return std::vector<unsigned char>(bytes.begin(), bytes.begin() + keep);
    };
    // The bytes come in by value, so the whole picture stays intact for the other cases. The
    // filling is a fixed pattern, the same on each run: offset 40 gets 40 * 131 + 7 = 5247, which
    // is 127 as a byte.
    auto garbled = [](std::vector<unsigned char> bytes, std::size_t from) {
        for (std::size_t at = from; at < bytes.size(); ++at) {
            bytes[at] = static_cast<unsigned char>(at * 131 + 7);
        }
        return bytes;
    };
    // The cuts end at different depths of a file. The JPEG short of 2 bytes lacks just its end
    // marker, 20 bytes of BMP stop inside its headers, and 13 bytes of GIF are the signature and
    // screen descriptor alone. Garbling the PNG from 40 leaves its signature and first chunk, 8 +
    // 25 bytes, whole, so the damage lies past a good header.
    const struct {
        const char* name;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"empty", {}},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'm', 'a', 'p', '\n'}},
        {"jpeg-half", cut(jpeg, jpeg.size() / 2)},
        {"jpeg-without-end", cut(jpeg, jpeg.size() - 2)},
        {"jpeg-header-only", cut(jpeg, 200)},
        {"jpeg-garbled", garbled(jpeg, 20)},
        {"png-half", cut(png, png.size() / 2)},
        {"png-garbled", garbled(png, 40)},
        {"bmp-half", cut(bmp, bmp.size() / 2)},
        {"bmp-header-only", cut(bmp, 20)},
        {"gif-half", cut(gif, gif.size() / 2)},
        {"gif-header-only", cut(gif, 13)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = writeFile(c.name, c.bytes);
        Image* image = produceImage(nullptr, path.c_str());
        EXPECT_EQ(image, nullptr);
        // The expected value here is null, which releaseImage accepts; if a case does produce an
        // image, it is still given back.
        releaseImage(image);
    }
}

TEST_F(ImageTest, MissingFileGivesNull) {
    EXPECT_EQ(produceImage(nullptr, pathOf("no-such-map.jpg").c_str()), nullptr);
    EXPECT_EQ(produceImage(nullptr, scratch.c_str()), nullptr); // a folder is no picture
    EXPECT_EQ(produceImage(nullptr, nullptr), nullptr);
}

} // namespace

namespace {

// Fills a picture with one ink mixture, four bytes per pixel, and returns it as JPEG bytes. A
// failed compression gives an empty list, which the caller has to check for. The 0 after the width
// tells turbojpeg that the rows follow each other without padding.
std::vector<unsigned char> compressCmyk(int width, int height, unsigned char cyan,
                                        unsigned char magenta, unsigned char yellow,
                                        unsigned char black) {
    std::vector<unsigned char> pixels;
    for (int at = 0; at < width * height; ++at) {
        pixels.insert(pixels.end(), {cyan, magenta, yellow, black});
    }
    tjhandle handle = tjInitCompress();
    // With a null pointer and size 0, turbojpeg allocates the output itself. The bytes are copied
    // out before tjFree, which must be the one to release that buffer.
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    const int made = tjCompress2(handle, pixels.data(), width, 0, height, TJPF_CMYK, &jpeg, &size,
                                 TJSAMP_444, 100, 0);
    std::vector<unsigned char> out;
    if (made == 0) {
        out.assign(jpeg, jpeg + size);
    }
    tjFree(jpeg);
    tjDestroy(handle);
    return out;
}

// Progressive pictures come in several scans; a cut one still lacks its end.
TEST_F(ImageTest, ProgressiveJpegWholeAndCut) {
    const QImage source = patternPicture(64, 40);
    const std::string path = pathOf("progressive.jpg");
    QImageWriter writer(QString::fromStdString(path), "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.setQuality(95);
    ASSERT_TRUE(writer.write(source));
    const std::vector<unsigned char> bytes = readFile(path);
    int scans = 0;
    // Counts start-of-scan markers, 0xFF 0xDA. Inside coded data an 0xFF is followed by a zero
    // byte or a restart marker, so the data itself does not add to the count. Writing the bound as
    // at + 1 also keeps an empty file from wrapping the size below zero.
    for (std::size_t at = 0; at + 1 < bytes.size(); ++at) {
        scans += bytes[at] == 0xFF && bytes[at + 1] == 0xDA;
    }
    // With a single scan the cut below would only repeat the ordinary half-file case.
    ASSERT_GT(scans, 1) << "the writer made a single-scan picture";

    Image* image = produceImage(nullptr, path.c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(scalar(image->size.header, 0), 64);
    EXPECT_EQ(scalar(image->size.header, 1), 40);
    releaseImage(image);

    const std::string cut = writeFile(
        "cut.jpg", std::vector<unsigned char>(bytes.begin(), bytes.begin() + bytes.size() * 3 / 4));
    EXPECT_EQ(produceImage(nullptr, cut.c_str()), nullptr);
}

// Ink separations reach the screen as colours too.
TEST_F(ImageTest, CmykJpegIsDecoded) {
    // Stored the way print software stores it: 255 is no ink, 0 full ink.
    const std::vector<unsigned char> jpeg = compressCmyk(16, 8, 255, 0, 0, 255);
    ASSERT_FALSE(jpeg.empty());
    const std::string path = writeFile("cmyk.jpg", jpeg);
    Image* image = produceImage(nullptr, path.c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(scalar(image->size.header, 0), 16);
    EXPECT_EQ(scalar(image->size.header, 1), 8);
    bool opaque = false;
    // The picture has one flat colour, so the first pixel is enough for the colour checks. If 255
    // were read as full ink, cyan and black would be printed instead and red would come out near
    // 0, far below the 200 asked for.
    const std::vector<std::uint32_t> pixels = bitmapPixels(image, &opaque);
    ASSERT_EQ(pixels.size(), 16u * 8u);
    EXPECT_TRUE(opaque);
    // Magenta and yellow ink make red.
    EXPECT_GT((pixels[0] >> 16) & 0xFF, 200u) << std::hex << pixels[0];
    EXPECT_LT((pixels[0] >> 8) & 0xFF, 60u) << std::hex << pixels[0];
    EXPECT_LT(pixels[0] & 0xFF, 60u) << std::hex << pixels[0];
    releaseImage(image);
}

} // namespace
