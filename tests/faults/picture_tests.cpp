// Broken and borderline pictures through the real Database's load-map event: a picture that
// cannot be a map fails its load with -2 and the signal set, and the maps already there, the
// list and what a save would write, stay exactly as they were.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <turbojpeg.h>
#include <vector>

#include "bmp_picture.h"
#include "database_fixture.h"

namespace faults {
namespace {

using database_tests::DatabaseTest;
using database_tests::Opened;
using database_tests::TestUser;
using Bytes = std::vector<unsigned char>;

// A JPEG of the size, with some texture so that its scan is not trivially short.
Bytes jpeg(int width, int height) {
    Bytes pixels(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
            p[0] = static_cast<unsigned char>(x * 7);
            p[1] = static_cast<unsigned char>(y * 5);
            p[2] = static_cast<unsigned char>((x ^ y) * 3);
        }
    tjhandle handle = tjInitCompress();
    unsigned char* data = nullptr;
    unsigned long size = 0;
    Bytes out;
    if (handle && tjCompress2(handle, pixels.data(), width, 0, height, TJPF_RGB, &data, &size,
                              TJSAMP_420, 85, 0) == 0)
        out.assign(data, data + size);
    tjFree(data);
    if (handle) tjDestroy(handle);
    return out;
}

// The offset just past the first start-of-scan header: what lies before is the picture's
// description, what follows its compressed pixels.
std::size_t scanStart(const Bytes& data) {
    for (std::size_t i = 2; i + 3 < data.size(); ++i)
        if (data[i] == 0xFF && data[i + 1] == 0xDA) return i + 2 + (data[i + 2] << 8 | data[i + 3]);
    return 0;
}

Bytes cutInScan(int width, int height) {
    Bytes whole = jpeg(width, height);
    const std::size_t scan = scanStart(whole);
    if (scan == 0) return {};
    whole.resize(scan + (whole.size() - scan) / 2);
    return whole;
}

Bytes cutInHeader(int width, int height) {
    Bytes whole = jpeg(width, height);
    whole.resize(scanStart(whole) / 2);
    return whole;
}

Bytes text() {
    const std::string words =
        "Harbour chart, scanned 1998. Ask at the office for the paper copy.\n";
    return Bytes(words.begin(), words.end());
}

// A 24-bit uncompressed BMP; the Database's own test pictures are of this kind.
Bytes bmp(int width, int height) { return orvik_test::bmpPicture(width, height); }

struct PictureCase {
    const char* name;
    const char* file;
    std::function<Bytes()> bytes;
};

void PrintTo(const PictureCase& c, std::ostream* out) { *out << c.name; }

class PictureFaults : public DatabaseTest, public testing::WithParamInterface<PictureCase> {
protected:
    std::string write(const std::string& name, const Bytes& bytes) {
        const std::string path = scratch + "/" + name;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    // The sources of the maps a fresh query sees, in list order.
    std::vector<std::string> mapSources(TestUser& user) {
        const Opened opened = user.open("database:/map");
        EXPECT_EQ(opened.status, 0);
        std::vector<std::string> sources;
        for (KalmoWord item : opened.items) {
            auto* map = static_cast<MapPayload*>(user.access(item).data);
            sources.push_back(map && map->source ? map->source : "(none)");
        }
        user.close(opened.handle);
        return sources;
    }
    std::string savedText() {
        std::string bytes;
        EXPECT_EQ(saveDirect(bytes), 0);
        return bytes;
    }
};

TEST_P(PictureFaults, TheLoadFailsAndTheStoredMapsStayAsTheyWere) {
    startDatabase();
    TestUser& user = addUser();
    write("good.jpg", jpeg(64, 48));
    ASSERT_EQ(loadMap(fileUrl("good.jpg")), 0);
    const std::vector<std::string> before = mapSources(user);
    ASSERT_EQ(before.size(), 1u);
    const std::string savedBefore = savedText();

    const Bytes bytes = GetParam().bytes();
    const std::string path = write(GetParam().file, bytes);
    // The fixture's loadMap also checks that the signal was set.
    EXPECT_EQ(loadMap("file:" + path), -2);
    EXPECT_EQ(mapSources(user), before);
    EXPECT_EQ(savedText(), savedBefore);
    // The Database still takes good maps afterwards.
    write("after.bmp", bmp(8, 6));
    EXPECT_EQ(loadMap(fileUrl("after.bmp")), 0);
    EXPECT_EQ(mapSources(user).size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, PictureFaults,
    testing::Values(PictureCase{"truncatedInScan", "cut.jpg", [] { return cutInScan(64, 48); }},
                    PictureCase{"truncatedInHeader", "head.jpg",
                                [] { return cutInHeader(64, 48); }},
                    PictureCase{"zeroBytes", "empty.jpg", [] { return Bytes{}; }},
                    PictureCase{"jpegTooWide", "wide.jpg", [] { return jpeg(10001, 10); }},
                    PictureCase{"jpegTooTall", "tall.jpg", [] { return jpeg(10, 10001); }},
                    PictureCase{"bmpTooWide", "wide.bmp", [] { return bmp(10001, 10); }},
                    PictureCase{"textRenamed", "notes.jpg", text}),
    [](const testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.name); });

// The fixtures must be what their names say, or the cases above prove nothing.
TEST(PictureFaultsFixtures, AreWhatTheyClaim) {
    const Bytes whole = jpeg(64, 48);
    ASSERT_GT(whole.size(), 200u);
    EXPECT_EQ(whole[whole.size() - 2], 0xFF);
    EXPECT_EQ(whole[whole.size() - 1], 0xD9);
    const Bytes cut = cutInScan(64, 48);
    EXPECT_GT(cut.size(), scanStart(whole));
    EXPECT_LT(cut.size(), whole.size());
    tjhandle handle = tjInitDecompress();
    ASSERT_NE(handle, nullptr);
    int width = 0, height = 0, subsampling = 0, colours = 0;
    const Bytes wide = jpeg(10001, 10);
    ASSERT_FALSE(wide.empty());
    EXPECT_EQ(tjDecompressHeader3(handle, wide.data(), wide.size(), &width, &height, &subsampling,
                                  &colours),
              0);
    EXPECT_EQ(width, 10001);
    EXPECT_EQ(height, 10);
    tjDestroy(handle);
}

// One pixel is a picture like any other: it is stored, with the size it has, and it neither
// disturbs the maps already there nor a save and restore of them.
TEST_F(PictureFaults, OnePixelPictureIsAMap) {
    startDatabase();
    TestUser& user = addUser();
    write("good.jpg", jpeg(64, 48));
    ASSERT_EQ(loadMap(fileUrl("good.jpg")), 0);
    write("dot.jpg", jpeg(1, 1));
    ASSERT_EQ(loadMap(fileUrl("dot.jpg")), 0);

    const Opened opened = user.open("database:/map");
    ASSERT_EQ(opened.count, 2);
    auto* dot = static_cast<MapPayload*>(user.access(opened.items[1]).data);
    ASSERT_NE(dot, nullptr);
    ASSERT_NE(dot->picture, nullptr);
    EXPECT_EQ(geometryGetScalar(&dot->picture->size.header, 0), 1);
    EXPECT_EQ(geometryGetScalar(&dot->picture->size.header, 1), 1);
    // Its two default samples coincide, so no scale can be derived from them; what it keeps
    // must still be usable: a positive scale and an ordered rectangle.
    EXPECT_GT(geometryGetScalar(&dot->picture->scaleFactor.header, 0), 0);
    EXPECT_GT(geometryGetScalar(&dot->picture->scaleFactor.header, 1), 0);
    const GeometryObject* area = &dot->picture->pictureRectangle.header;
    EXPECT_LE(geometryGetScalar(area, 0), geometryGetScalar(area, 2));
    EXPECT_LE(geometryGetScalar(area, 1), geometryGetScalar(area, 3));
    user.close(opened.handle);

    const std::string saved = savedText();
    EXPECT_NE(saved.find("dot.jpg\n(\n1/0(0,0)\n1/1(0,0)\n1/0(0,0)\n1/1(0,0)\n)\n"),
              std::string::npos)
        << saved;
    // What was saved reads back: both blocks load again beside the maps already there.
    EXPECT_EQ(restoreDirect(saved.c_str()), 0);
    EXPECT_EQ(mapSources(user).size(), 4u);
}

} // namespace
} // namespace faults
