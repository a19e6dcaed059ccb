// GeoTIFF and BSB/KAP pictures through the decoder's GDAL path: the pixels GDAL's own tools
// give, palettes expanded, grey spread to three channels, and broken files refused.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "decoders.h"
#include "platform/draw.h"
#include "platform/platform.h"

namespace {

// ORVIK_SOURCE_DIR must be a string literal, as it is joined to the next one at compile time. The
// closing slash lets tests append bare file names.
const std::string data = ORVIK_SOURCE_DIR "/tests/data/maps/";

// A file that cannot be opened gives empty data, so a missing sample shows up as a failed decode.
imgdecmp::PictureData fileData(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    return imgdecmp::PictureData(bytes.begin(), bytes.end());
}

// Holds one bitmap at a time. The decoder overwrites the pointer without freeing what it held, so
// a test that decodes again after a success must delete the old bitmap first.
class GdalDecode : public testing::Test {
protected:
    static void SetUpTestSuite() { platformInitialise(); }
    // Runs after a failed ASSERT too, which only leaves the test body.
    void TearDown() override {
        if (bitmap != nullptr) bitmapDelete(bitmap);
    }
    int decode(const imgdecmp::PictureData& bytes, int maxSide = 10000) {
        return imgdecmp::decodeData(bytes, imgdecmp::BitmapTarget{nullptr, maxSide, maxSide},
                                    &bitmap);
    }
    // The row stride is in bytes but the pixels are 32-bit words, hence the division by 4: with
    // rows of 640 bytes, (100, 29) is word 29 * 160 + 100 = 4740. Needs a decoded bitmap and a
    // point inside it.
    std::uint32_t at(int x, int y) {
        int bytesPerRow = 0;
        const std::uint32_t* pixels = bitmapGetPixels(bitmap, &bytesPerRow);
        return pixels[static_cast<std::ptrdiff_t>(y) * bytesPerRow / 4 + x];
    }
    PlatformSize size() {
        PlatformSize s{};
        bitmapGetSize(bitmap, &s);
        return s;
    }
    PlatformBitmap* bitmap = nullptr;
};

TEST_F(GdalDecode, chartPaletteIsExpanded) {
    ASSERT_EQ(decode(fileData(data + "kap/mercator-chart.kap")), imageDecodeOk);
    EXPECT_EQ(size().width, 160);
    EXPECT_EQ(size().height, 240);
    // As gdal_translate -expand rgb gives them: paper, a parallel's row, the red mark.
    EXPECT_EQ(at(0, 0), 0xFFF0ECDCu);
    EXPECT_EQ(at(100, 29), 0xFF000000u);
    // Rows 131 and 132 lie in the third 64-row block of readInto, which starts at row 128, so they
    // also check where later blocks land.
    EXPECT_EQ(at(100, 132), 0xFFFF0000u);
    EXPECT_EQ(at(99, 131), 0xFFFF0000u);
    EXPECT_EQ(at(97, 131), 0xFFF0ECDCu);
    EXPECT_EQ(at(97, 132), 0xFF000000u); // the mark sits on the 50th parallel
}

TEST_F(GdalDecode, paletteGeoTiffAndGreyGeoTiff) {
    ASSERT_EQ(decode(fileData(data + "utm-sheet.tif")), imageDecodeOk);
    EXPECT_EQ(size().width, 200);
    EXPECT_EQ(at(150, 50), 0xFFFF0000u);
    EXPECT_EQ(at(147, 50), 0xFF90B0B7u); // the gradient, as gdal_translate -expand rgb has it
    EXPECT_EQ(at(0, 0), 0xFF80A0C0u);
    bitmapDelete(bitmap);
    // Cleared before the next ASSERT, so that a failed decode does not make TearDown delete the
    // same bitmap twice.
    bitmap = nullptr;
    ASSERT_EQ(decode(fileData(data + "srtm-tile.tif")), imageDecodeOk);
    EXPECT_EQ(size().width, 135);
    // Equal channels are what matters here, whatever the grey value is.
    for (int x : {0, 40, 90}) {
        const std::uint32_t p = at(x, 60);
        EXPECT_EQ(p >> 24, 0xFFu);
        EXPECT_EQ(p & 0xFF, (p >> 8) & 0xFF);
        EXPECT_EQ(p & 0xFF, (p >> 16) & 0xFF);
    }
}

TEST_F(GdalDecode, tooLargeCutAndForeignFilesAreRefused) {
    PlatformSize picture{};
    // The 200-pixel sides exceed the limit of 100 at full scale. The size is noted before the
    // refusal, and no bitmap is made.
    EXPECT_EQ(
        imgdecmp::decodeData(fileData(data + "utm-sheet.tif"),
                             imgdecmp::BitmapTarget{nullptr, 100, 100, 100, &picture}, &bitmap),
        imageDecodeTooLarge);
    EXPECT_EQ(picture.width, 200) << "the size the message names";
    EXPECT_EQ(picture.height, 200);
    imgdecmp::PictureData cut = fileData(data + "srtm-tile.tif");
    cut.resize(cut.size() / 3);
    // The cut may show on opening or only on reading the rows, which give different codes, so any
    // failure will do.
    EXPECT_NE(decode(cut), imageDecodeOk);
    imgdecmp::PictureData header = fileData(data + "kap/mercator-chart.kap");
    header.resize(100);
    EXPECT_EQ(decode(header), imageDecodeUndecodable);
    // The leading exclamation mark alone passes gdalFormat, so it is GDAL that has to turn this
    // text down.
    const std::string text = "!Not a chart at all, just a text that starts like one.\r\n";
    EXPECT_EQ(decode(imgdecmp::PictureData(text.begin(), text.end())), imageDecodeUndecodable);
}

// Red everywhere, opaque only in the top-left quarter: every reduced decode shows the quarter
// where the picture has it, since each pixel's opacity comes from its own picture pixel.
TEST_F(GdalDecode, alphaOfAReducedDecodeComesFromTheSamePicturePixels) {
    constexpr int side = 64;
    const std::string base = testing::TempDir() + "alpha-" + std::to_string(getpid());
    {
        // The enclosing block closes this stream, so the samples are all on disk before
        // gdal_translate reads them.
        std::ofstream raw(base + ".raw", std::ios::binary);
        // Whole bands follow one another, as the header's bsq interleave says.
        for (int band = 0; band < 4; ++band) {
            for (int y = 0; y < side; ++y) {
                for (int x = 0; x < side; ++x) {
                    const bool opaque = x < side / 2 && y < side / 2;
                    const char value = band == 0 ? '\xFF' : band == 3 && opaque ? '\xFF' : '\0';
                    raw.put(value);
                }
            }
        }
        std::ofstream(base + ".hdr") << "ENVI\nsamples = " << side << "\nlines = " << side
                                     << "\nbands = 4\nheader offset = 0\ndata type = 1\n"
                                        "interleave = bsq\nbyte order = 0\n";
    }
    const std::string tiff = base + ".tif";
    // The colour interpretation marks band 4 as alpha; without it readInto would ignore the
    // opacity and give red everywhere.
    ASSERT_EQ(std::system(("gdal_translate -q -of GTiff -colorinterp red,green,blue,alpha '" +
                           base + ".raw' '" + tiff + "'")
                              .c_str()),
              0);
    const imgdecmp::PictureData bytes = fileData(tiff);
    for (const char* made : {".raw", ".hdr", ".tif", ".tif.aux.xml", ".raw.aux.xml"})
        std::remove((base + made).c_str());
    constexpr std::uint32_t red = 0xFFFF0000u, white = 0xFFFFFFFFu;
    for (const int percent : {100, 50, 25, 12}) {
        if (bitmap != nullptr) bitmapDelete(bitmap);
        bitmap = nullptr;
        ASSERT_EQ(imgdecmp::decodeData(
                      bytes, imgdecmp::BitmapTarget{nullptr, 10000, 10000, percent}, &bitmap),
                  imageDecodeOk)
            << percent;
        const int n = size().width;
        ASSERT_EQ(n, imageReducedSide(side, percent));
        // The points are the middles of the four quarters, away from the edges between them: with
        // n = 64, 16 and 48 on each axis.
        EXPECT_EQ(at(n / 4, n / 4), red) << percent << "%";
        EXPECT_EQ(at(3 * n / 4, n / 4), white) << percent << "%";
        EXPECT_EQ(at(n / 4, 3 * n / 4), white) << percent << "%";
        EXPECT_EQ(at(3 * n / 4, 3 * n / 4), white) << percent << "%";
    }
}

} // namespace
