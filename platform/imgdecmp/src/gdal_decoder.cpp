// GeoTIFF and BSB/KAP chart pictures through GDAL, read from memory into the bitmap's one
// 32-bit format: palette charts expanded through their colour table, grey pictures spread to
// three channels, an alpha band laid over white. Only the two drivers are let near the data.
#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_vsi.h>
#include <gdal.h>
#include <gdal_frmts.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "decode_bitmap.h"
#include "decoders.h"
#include "platform/draw.h"

namespace imgdecmp {
namespace {

void quietly(CPLErr, CPLErrorNum, const char*) {}

void registerDrivers() {
    static std::once_flag once;
    std::call_once(once, [] {
        GDALRegister_GTiff();
        GDALRegister_BSB();
    });
}

// The data as a file of GDAL's memory file system for as long as it lives, without a copy.
class MemoryFile {
public:
    explicit MemoryFile(const PictureData& data) {
        static std::atomic<unsigned> counter{0};
        name_ = "/vsimem/imgdecmp-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)) + "-" +
                std::to_string(counter++);
        VSILFILE* file = VSIFileFromMemBuffer(name_.c_str(), const_cast<GByte*>(data.data()),
                                              static_cast<vsi_l_offset>(data.size()), FALSE);
        open_ = file != nullptr;
        if (open_) VSIFCloseL(file);
    }
    ~MemoryFile() {
        if (open_) VSIUnlink(name_.c_str());
    }
    bool open() const { return open_; }
    const char* name() const { return name_.c_str(); }

private:
    std::string name_;
    bool open_ = false;
};

struct DatasetHolder {
    GDALDatasetH dataset;
    ~DatasetHolder() {
        if (dataset != nullptr) GDALClose(dataset);
    }
};

std::uint32_t overWhite(unsigned r, unsigned g, unsigned b, unsigned alpha) {
    const auto blend = [alpha](unsigned channel) {
        return (channel * alpha + 255u * (255u - alpha) + 127u) / 255u;
    };
    return 0xFF000000u | (blend(r) << 16) | (blend(g) << 8) | blend(b);
}

// The colour table as bitmap pixels, indices beyond it black.
std::vector<std::uint32_t> paletteOf(GDALColorTableH table) {
    std::vector<std::uint32_t> palette(256, 0xFF000000u);
    const int count = std::min(GDALGetColorEntryCount(table), 256);
    for (int i = 0; i < count; ++i) {
        GDALColorEntry entry{};
        if (GDALGetColorEntryAsRGB(table, i, &entry) == 0) continue;
        palette[i] = overWhite(static_cast<unsigned>(std::clamp<short>(entry.c1, 0, 255)),
                               static_cast<unsigned>(std::clamp<short>(entry.c2, 0, 255)),
                               static_cast<unsigned>(std::clamp<short>(entry.c3, 0, 255)),
                               static_cast<unsigned>(std::clamp<short>(entry.c4, 0, 255)));
    }
    return palette;
}

// Rows a band at a time into the bitmap of width x height, every denominator-th picture pixel:
// bytes straight into place, then made into pixels.
bool readInto(GDALDatasetH dataset, std::uint32_t* pixels, int bytesPerRow, int width, int height,
              int denominator) {
    const int sourceWidth = GDALGetRasterXSize(dataset);
    const int sourceHeight = GDALGetRasterYSize(dataset);
    const int bands = GDALGetRasterCount(dataset);
    GDALRasterBandH first = GDALGetRasterBand(dataset, 1);
    GDALColorTableH table = GDALGetRasterColorTable(first);
    const bool palette = bands < 3 && table != nullptr &&
                         GDALGetRasterColorInterpretation(first) == GCI_PaletteIndex;
    const bool colour = bands >= 3;
    const bool alpha =
        (bands == 4 || bands == 2) &&
        GDALGetRasterColorInterpretation(GDALGetRasterBand(dataset, bands)) == GCI_AlphaBand;
    const std::vector<std::uint32_t> colours =
        palette ? paletteOf(table) : std::vector<std::uint32_t>();
    constexpr int bandRows = 64;
    std::vector<GByte> a(static_cast<std::size_t>(width) * bandRows);
    for (int top = 0; top < height; top += bandRows) {
        const int rows = std::min(bandRows, height - top);
        // The source rows of these, every denominator-th one (GDAL picks the nearest).
        const int sourceTop = top * denominator;
        const int sourceRows = std::min(rows * denominator, sourceHeight - sourceTop);
        auto* block =
            reinterpret_cast<GByte*>(pixels) + static_cast<std::ptrdiff_t>(top) * bytesPerRow;
        if (colour) {
            // Blue, green, red into bytes 0, 1, 2 of each pixel, as the bitmap keeps them.
            int map[3] = {3, 2, 1};
            if (GDALDatasetRasterIO(dataset, GF_Read, 0, sourceTop, sourceWidth, sourceRows, block,
                                    width, rows, GDT_Byte, 3, map, 4, bytesPerRow, 1) != CE_None)
                return false;
        } else {
            if (GDALRasterIO(first, GF_Read, 0, sourceTop, sourceWidth, sourceRows, block, width,
                             rows, GDT_Byte, 4, bytesPerRow) != CE_None)
                return false;
        }
        // The opacity of the very picture pixels the colours came from.
        if (alpha &&
            GDALRasterIO(GDALGetRasterBand(dataset, bands), GF_Read, 0, sourceTop, sourceWidth,
                         sourceRows, a.data(), width, rows, GDT_Byte, 1, width) != CE_None)
            return false;
        for (int row = 0; row < rows; ++row) {
            auto* line = reinterpret_cast<std::uint32_t*>(block + static_cast<std::ptrdiff_t>(row) *
                                                                      bytesPerRow);
            const GByte* opacity = a.data() + static_cast<std::ptrdiff_t>(row) * width;
            for (int x = 0; x < width; ++x) {
                const std::uint32_t p = line[x];
                const unsigned b0 = p & 0xFF, g = (p >> 8) & 0xFF, r = (p >> 16) & 0xFF;
                if (palette) line[x] = colours[b0];
                else if (!colour)
                    line[x] = alpha ? overWhite(b0, b0, b0, opacity[x])
                                    : 0xFF000000u | b0 << 16 | b0 << 8 | b0;
                else line[x] = alpha ? overWhite(r, g, b0, opacity[x]) : 0xFF000000u | p;
            }
        }
    }
    return true;
}

} // namespace

bool gdalFormat(const unsigned char* data, std::size_t size) {
    if (size >= 4 &&
        ((data[0] == 'I' && data[1] == 'I' && (data[2] == 42 || data[2] == 43) && data[3] == 0) ||
         (data[0] == 'M' && data[1] == 'M' && data[2] == 0 && (data[3] == 42 || data[3] == 43))))
        return true;
    // A chart's text header: comment lines, then VER/, BSB/ or CRR/ records.
    return size >= 4 && (data[0] == '!' || std::memcmp(data, "VER/", 4) == 0 ||
                         std::memcmp(data, "BSB/", 4) == 0 || std::memcmp(data, "CRR/", 4) == 0 ||
                         std::memcmp(data, "NOS/", 4) == 0);
}

// A picture in memory opened as a raster by the two drivers we take, GDAL's messages kept quiet
// until its dataset and its memory file are gone.
class OpenedRaster {
public:
    explicit OpenedRaster(const PictureData& data) : file_(data) {
        if (!file_.open()) return;
        const char* const drivers[] = {"GTiff", "BSB", nullptr};
        holder_.dataset =
            GDALOpenEx(file_.name(), GDAL_OF_RASTER | GDAL_OF_READONLY, drivers, nullptr, nullptr);
    }
    bool fileOpen() const { return file_.open(); }
    // The dataset when it has at least one band, else null.
    GDALDatasetH dataset() const {
        return holder_.dataset != nullptr && GDALGetRasterCount(holder_.dataset) >= 1
                   ? holder_.dataset
                   : nullptr;
    }

private:
    struct Quiet {
        Quiet() {
            registerDrivers();
            CPLPushErrorHandler(quietly);
        }
        ~Quiet() { CPLPopErrorHandler(); }
    } quiet_;
    MemoryFile file_;
    DatasetHolder holder_{nullptr};
};

bool gdalHeaderSize(const PictureData& data, int* width, int* height) {
    const OpenedRaster raster(data);
    if (raster.dataset() == nullptr) return false;
    *width = GDALGetRasterXSize(raster.dataset());
    *height = GDALGetRasterYSize(raster.dataset());
    return *width > 0 && *height > 0;
}

int decodeWithGdal(const PictureData& data, const BitmapTarget& target, PlatformBitmap** bitmap) {
    const OpenedRaster raster(data);
    if (!raster.fileOpen()) return imageDecodeFailed;
    GDALDatasetH dataset = raster.dataset();
    if (dataset == nullptr) return imageDecodeUndecodable;
    const int sourceWidth = GDALGetRasterXSize(dataset);
    const int sourceHeight = GDALGetRasterYSize(dataset);
    if (sourceWidth <= 0 || sourceHeight <= 0) return imageDecodeUndecodable;
    const int width = imageReducedSide(sourceWidth, target.scalePercent);
    const int height = imageReducedSide(sourceHeight, target.scalePercent);
    // Picture pixels a side in each of the bitmap's: the side of a reduced 8-pixel block.
    const int denominator = 8 / imageReducedSide(8, target.scalePercent);
    if (width <= 0 || height <= 0) return imageDecodeDamaged;
    if (!notePictureSize(target, sourceWidth, sourceHeight, width, height))
        return imageDecodeTooLarge;
    PlatformBitmap* made = createDecodeBitmap(target.dc, width, height);
    if (made == nullptr) return imageDecodeFailed;
    int bytesPerRow = 0;
    std::uint32_t* pixels = bitmapGetPixels(made, &bytesPerRow);
    // The header was read, so a picture GDAL cannot read through is broken or cut short.
    if (!readInto(dataset, pixels, bytesPerRow, width, height, denominator)) {
        bitmapDelete(made);
        return imageDecodeDamaged;
    }
    *bitmap = made;
    return imageDecodeOk;
}

} // namespace imgdecmp
