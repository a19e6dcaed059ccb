// Reading a picture's size from its header alone, and decoding it at 1/2, 1/4 or 1/8 a side.
#include <QImage>

#include "image_fixture.h"
#include "platform/draw.h"

namespace {

// Writes small pictures in four formats and checks two ways of reading them. inspectImage must
// report the size in an image without a bitmap, and produceReducedBitmap must deliver a smaller
// bitmap together with a status. Both take a size limit, which is tried just below and just at a
// side's length. The last test feeds cut files to both calls to show which of them notices the
// damage.
struct FormatFile {
    const char* name;
    const char* format; // Qt's writer, or null for the GIF made here
};

class ReducedTest : public ImageTest, public ::testing::WithParamInterface<FormatFile> {
protected:
    // A 37 x 21 picture of one colour (sides that no denominator divides).
    std::string writeFlatPicture() const {
        const FormatFile& f = GetParam();
        const std::string name = std::string("flat.") + f.name;
        if (f.format == nullptr) {
            return writeFile(
                name, makeGif(37, 21, {0x3C5A78u}, std::vector<unsigned char>(37 * 21, 0), -1));
        }
        // A single colour stays the same however neighbouring pixels are averaged, so the reduced
        // bitmaps can be judged by one pixel.
        QImage picture(37, 21, QImage::Format_RGB32);
        picture.fill(qRgb(0x3C, 0x5A, 0x78));
        return writePicture(name, picture, f.format, 100);
    }
};

TEST_P(ReducedTest, HeaderGivesTheSizeWithoutABitmap) {
    const std::string path = writeFlatPicture();
    Image* image = inspectImage(path.c_str(), 10000, 10000);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->bitmap, nullptr);
    EXPECT_EQ(scalar(image->size.header, 0), 37);
    EXPECT_EQ(scalar(image->size.header, 1), 21);
    EXPECT_EQ(scalar(image->pictureRectangle.header, 2), 36);
    EXPECT_EQ(scalar(image->pictureRectangle.header, 3), 20);
    releaseImage(image);
    // The limit counts as in produceImage: a side over it is refused.
    EXPECT_EQ(inspectImage(path.c_str(), 36, 36), nullptr);
}

TEST_P(ReducedTest, ReducedDecodesRoundTheSidesUpAndKeepTheColour) {
    const std::string path = writeFlatPicture();
    // Each side is divided and rounded up: at 1/4, 37 gives 9.25 and becomes 10, and 21 gives 5.25
    // and becomes 6. Rounding down would lose the partly filled last column and row.
    const struct {
        int denominator;
        int width, height;
    } cases[] = {{1, 37, 21}, {2, 19, 11}, {4, 10, 6}, {8, 5, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.denominator);
        int status = -1;
        PlatformBitmap* bitmap = produceReducedBitmap(path.c_str(), c.denominator, 10000, &status);
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(status, imageReducedOk);
        PlatformSize size{};
        ASSERT_EQ(bitmapGetSize(bitmap, &size), 1);
        EXPECT_EQ(size.width, c.width);
        EXPECT_EQ(size.height, c.height);
        int bytesPerRow = 0;
        const std::uint32_t* pixels = bitmapGetPixels(bitmap, &bytesPerRow);
        ASSERT_NE(pixels, nullptr);
        // The row length is in bytes and may exceed the visible width, so it is divided by 4 to
        // step in pixels. For the 5 x 3 bitmap this reads row 1, column 2.
        const std::uint32_t middle =
            pixels[(size.height / 2) * (bytesPerRow / 4) + size.width / 2] & 0xFFFFFFu;
        for (int shift : {0, 8, 16}) {
            EXPECT_NEAR(static_cast<int>((middle >> shift) & 0xFF),
                        static_cast<int>((0x3C5A78u >> shift) & 0xFF), 4)
                << std::hex << middle;
        }
        // The bitmap belongs to the caller, who has to delete it.
        bitmapDelete(bitmap);
    }
    // The limit holds for the bitmap made: 37 at 1/8 is 5, at 1/2 is 19.
    int status = -1;
    EXPECT_EQ(produceReducedBitmap(path.c_str(), 2, 18, &status), nullptr);
    EXPECT_EQ(status, imageReducedTooLarge);
    // The reduced width of 5 equals the limit, which still passes.
    PlatformBitmap* small = produceReducedBitmap(path.c_str(), 8, 5, &status);
    EXPECT_NE(small, nullptr);
    bitmapDelete(small);
    // Only the denominators 1, 2, 4 and 8 are tried with success; 3 has to give null even though
    // the file and the limit are fine.
    EXPECT_EQ(produceReducedBitmap(path.c_str(), 3, 10000, &status), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Formats, ReducedTest,
                         ::testing::Values(FormatFile{"jpg", "JPG"}, FormatFile{"png", "PNG"},
                                           FormatFile{"bmp", "BMP"}, FormatFile{"gif", nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

// A cut file whose header is whole passes the inspection and fails its decode as damaged;
// a file cut inside its header, or no picture at all, fails the inspection.
TEST_F(ImageTest, CutDataIsFoundByTheDecodeAndCutHeadersByTheInspection) {
    const std::vector<unsigned char> jpeg =
        readFile(writePicture("whole.jpg", patternPicture(64, 48), "JPG", 90));
    const std::vector<unsigned char> png =
        readFile(writePicture("whole.png", patternPicture(64, 48), "PNG"));
    const auto cut = [](const std::vector<unsigned char>& bytes, std::size_t keep) {
        return std::vector<unsigned char>(bytes.begin(), bytes.begin() + keep);
    };
    const std::string halfJpeg = writeFile("half.jpg", cut(jpeg, jpeg.size() / 2));
    Image* image = inspectImage(halfJpeg.c_str(), 10000, 10000);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(scalar(image->size.header, 0), 64);
    releaseImage(image);
    // A decode at 1/8 needs far less detail, yet it must report the missing half just as the full
    // one does.
    for (int denominator : {1, 8}) {
        int status = -1;
        EXPECT_EQ(produceReducedBitmap(halfJpeg.c_str(), denominator, 10000, &status), nullptr);
        EXPECT_EQ(status, imageReducedDamaged);
    }
    int status = -1;
    EXPECT_EQ(produceReducedBitmap(pathOf("missing.jpg").c_str(), 1, 10000, &status), nullptr);
    EXPECT_EQ(status, imageReducedNoFile);

    // Each of these ends before the picture's size can be read. Twelve bytes of PNG are the 8-byte
    // signature and the length of the first chunk, while the width only begins at offset 16.
    const struct {
        const char* name;
        std::vector<unsigned char> bytes;
    } refused[] = {
        {"empty", {}},
        {"text", {'n', 'o', ' ', 'm', 'a', 'p', ' ', 'h', 'e', 'r', 'e', '\n'}},
        {"jpeg-start-only", cut(jpeg, 2)},
        {"jpeg-before-frame", cut(jpeg, 20)},
        {"png-signature-only", cut(png, 12)},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        // The path returned by writeFile is a temporary that lives until the whole expression
        // ends, so its c_str() stays valid during the call.
        EXPECT_EQ(inspectImage(writeFile(c.name, c.bytes).c_str(), 10000, 10000), nullptr);
    }
    EXPECT_EQ(inspectImage(pathOf("missing.jpg").c_str(), 10000, 10000), nullptr);
}

} // namespace
