// Profiles of many maps: restored without decoding, shown as their pictures arrive from the
// cache, a damaged picture marked, and a cache of one picture that evicts and decodes again.
#include <gtest/gtest.h>

#include <turbojpeg.h>

#include <fstream>
#include <iterator>
#include <unistd.h>

#include "map_order.h"
#include "map_pictures.h"
#include "platform/modal.h"
#include "removed_at_exit.h"
#include "view_fixture.h"
#include "wait_for.h"

namespace tavlo_test {
namespace {

constexpr PlatformColour black = 0x000000;

// Where a map of the grid lies: its world corner and its world units per picture pixel.
struct Placed {
    std::string file;
    int width, height;
    std::int64_t x, y, resolution;
    Rgb colour;
};

std::string sampleLines(const Placed& p) {
    const auto point = [](int kind, std::int64_t a, std::int64_t b) {
        return "1/" + std::to_string(kind) + "(" + std::to_string(a) + "," + std::to_string(b) +
               ")\n";
    };
    return point(0, 0, 0) + point(1, p.x, p.y) + point(0, p.width - 1, p.height - 1) +
           point(1, p.x + (p.width - 1) * p.resolution, p.y + (p.height - 1) * p.resolution);
}

std::string profileText(const std::vector<Placed>& maps) {
    std::string text;
    for (const Placed& p : maps) text += "map\nfile:" + p.file + "\n(\n" + sampleLines(p) + ")\n";
    return text;
}

// A colour of its own for each map, never white or black.
Rgb colourOf(int i) { return Rgb{30 + i % 200, 30 + (i * 37) % 200, 30 + (i / 7) % 200}; }

class MapCollection : public ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        // The avatar far from every map, so that it hides none of them.
        ASSERT_EQ(pushPosition(lonUnits(-150), latUnits(-60)), 0);
    }
    int restore(const std::string& databaseText, const std::string& viewText = "") {
        standIn.setSavedSections(
            "profile", {{"databasePersistence", databaseText}, {"tavloPersistence", viewText}});
        const int restored = standIn.restoreProfile(standIn.memoryDevice(), "profile");
        EXPECT_TRUE(settle());
        return restored;
    }
    std::string saved(const char* section = "databasePersistence") {
        EXPECT_EQ(standIn.saveProfile(standIn.memoryDevice(), "save"), 0);
        return standIn.savedSections("save")[section];
    }
    // Maps in a grid of columns, each spacing world units from the next.
    std::vector<Placed> grid(int count, int columns, int width, int height, std::int64_t resolution,
                             std::int64_t spacing) {
        std::vector<Placed> maps;
        for (int i = 0; i < count; ++i) {
            const Rgb colour = colourOf(i);
            maps.push_back(Placed{
                writeSolidBmp("map" + std::to_string(i) + ".bmp", width, height, colour), width,
                height, (i % columns) * spacing, (i / columns) * spacing, resolution, colour});
        }
        return maps;
    }
    void showAll() {
        tavlo::ViewLock lock(*state());
        tavlo::showAllMapsLocked(*state());
    }
    void centreOn(const Placed& p, std::int64_t zoom) {
        tavlo::ViewLock lock(*state());
        state()->frame.zoom = zoom;
        state()->frame.originX = (p.x + p.width * p.resolution / 2) / zoom - viewWidth / 2;
        state()->frame.originY = (p.y + p.height * p.resolution / 2) / zoom - viewHeight / 2;
    }
    PlatformColour centreOf(const Placed& p) {
        int x = 0, y = 0;
        displayOf(p.x + p.width * p.resolution / 2, p.y + p.height * p.resolution / 2, &x, &y);
        return pixel(x, y);
    }
    static PlatformColour expected(const Placed& p) {
        return platformRgb(p.colour.r, p.colour.g, p.colour.b);
    }
    // Draws until every map of the list shows its colour at its centre.
    bool drawnUntilShown(const std::vector<const Placed*>& maps) {
        const Placed* missing = nullptr;
        PlatformColour seen = 0;
        const bool shown = orvik_test::waitFor([&] {
            drawAll();
            for (const Placed* p : maps) {
                seen = centreOf(*p);
                if (seen != expected(*p)) {
                    missing = p;
                    return false;
                }
            }
            return true;
        });
        if (!shown && missing != nullptr) {
            ADD_FAILURE() << missing->file << " shows " << std::hex << seen << " for "
                          << expected(*missing) << std::dec << " after " << pictureDecodes()
                          << " decodes";
        }
        return shown;
    }
    int pictureDecodes() { return state()->pictures->decodes(); }

    static int countMessage(void* user, const PlatformMessageBoxRequest* request) {
        auto* messages = static_cast<std::vector<std::u16string>*>(user);
        messages->push_back(request->text);
        return 1;
    }
};

TEST_F(MapCollection, twoHundredMapsRestoreShowAndSaveAsRead) {
    const std::int64_t resolution = degree / 1000;
    const std::vector<Placed> maps = grid(200, 20, 16, 12, resolution, 20 * resolution);
    const std::string text = profileText(maps);
    ASSERT_EQ(restore(text), 0);
    ASSERT_EQ(this->maps().size(), 200u);
    // Restoring decoded nothing: the records hold no bitmaps yet.
    for (tavlo::MapEntry* entry : this->maps()) EXPECT_EQ(entry->picture->bitmap, nullptr);
    showAll();
    std::vector<const Placed*> all;
    for (const Placed& p : maps) all.push_back(&p);
    EXPECT_TRUE(drawnUntilShown(all));
    EXPECT_EQ(saved(), text);
}

TEST_F(MapCollection, aTruncatedJpegIsHatchedNamedOnceAndKept) {
    const std::int64_t resolution = degree / 1000;
    std::vector<Placed> maps = grid(9, 3, 40, 30, resolution, 50 * resolution);
    // The one in the middle: a JPEG cut in half, whose header is whole.
    const std::string cut = ::testing::TempDir() + std::to_string(getpid()) + "-cut.jpg";
    orvik_test::removeAtExit(cut);
    std::ifstream in(dataPath("miriam.jpg"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 1000u);
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    maps[4].file = cut;
    const std::string text = profileText(maps);

    std::vector<std::u16string> messages;
    hookMessageBox(&countMessage, &messages);
    EXPECT_EQ(restore(text), 0);
    ASSERT_EQ(this->maps().size(), 9u);
    // All nine in view, the middle one 80 x 60 display pixels.
    centreOn(maps[4], resolution / 2);
    std::vector<const Placed*> good;
    for (std::size_t i = 0; i < maps.size(); ++i)
        if (i != 4) good.push_back(&maps[i]);
    EXPECT_TRUE(drawnUntilShown(good));
    // The message comes once the draw is over, from the user-interface thread's queue.
    EXPECT_TRUE(orvik_test::waitFor([&] {
        drawAll();
        messagePump();
        return !messages.empty();
    }));
    drawAll();
    drawAll();
    messagePump();
    hookMessageBox(nullptr, nullptr);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(u"-cut.jpg"), std::u16string::npos);

    // The damaged map: its outline and hatching in black, none of its colour.
    const Placed& damaged = maps[4];
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    displayOf(damaged.x, damaged.y, &x0, &y0);
    displayOf(damaged.x + damaged.width * resolution, damaged.y + damaged.height * resolution, &x1,
              &y1);
    ASSERT_GT(x1 - x0, 12);
    EXPECT_EQ(pixel(x0, (y0 + y1) / 2), black);
    int inked = 0;
    for (int y = y0 + 2; y < y1 - 2; ++y)
        for (int x = x0 + 2; x < x1 - 2; ++x) inked += pixel(x, y) == black;
    EXPECT_GT(inked, 0) << "no hatching";
    EXPECT_EQ(saved(), text);
}

TEST_F(MapCollection, aBudgetOfOnePictureEvictsAndDecodesAgainOnAWalk) {
    const std::int64_t resolution = degree / 1000;
    // Far apart: at one display pixel per picture pixel, one map is in view at a time.
    const std::vector<Placed> maps = grid(10, 10, 64, 48, resolution, 400 * resolution);
    ASSERT_EQ(restore(profileText(maps)), 0);
    ASSERT_EQ(this->maps().size(), 10u);
    const std::size_t onePicture = tavlo::reducedBytes(64, 48, 1);
    state()->pictures->setBudget(onePicture);
    for (const Placed& p : maps) {
        centreOn(p, resolution);
        EXPECT_TRUE(drawnUntilShown({&p}));
        EXPECT_LE(state()->pictures->heldBytes(), onePicture);
        // Just beyond the map's edges the view is white: drawn in its place, at its size.
        int x0 = 0, y0 = 0;
        displayOf(p.x, p.y, &x0, &y0);
        EXPECT_EQ(pixel(x0 - 2, y0 + 10), 0xFFFFFFu);
        EXPECT_EQ(pixel(x0 + 2, y0 + 10), expected(p));
    }
    const int firstWalk = pictureDecodes();
    EXPECT_GE(firstWalk, 10);
    // Back to the first: it was evicted, so it is decoded again.
    centreOn(maps[0], resolution);
    EXPECT_TRUE(drawnUntilShown({&maps[0]}));
    EXPECT_GT(pictureDecodes(), firstWalk);
}

// A restored map seen only through its copy a turn east or west: its picture is asked for and
// drawn there.
TEST_F(MapCollection, aMapInSightOnlyThroughItsCopyGetsItsPicture) {
    const std::int64_t resolution = degree / 100;
    const Rgb colour{200, 60, 90};
    const Placed east{writeSolidBmp("east.bmp", 64, 48, colour),
                      64,
                      48,
                      lonUnits(179),
                      latUnits(10),
                      resolution,
                      colour};
    ASSERT_EQ(restore(profileText({east})), 0);
    ASSERT_EQ(this->maps().size(), 1u);
    for (const std::int64_t turn : {1, -1}) {
        centreOn(east, resolution);
        {
            tavlo::ViewLock lock(*state());
            // The view one turn west or east of the map: its own place is far out of view.
            state()->frame.originX -= turn * tavlo::wrapPeriod(state()->frame);
        }
        int ownX = 0, ownY = 0;
        displayOf(east.x, east.y, &ownX, &ownY);
        ASSERT_TRUE(ownX < 0 || ownX >= viewWidth);
        EXPECT_TRUE(orvik_test::waitFor([&] {
            drawAll();
            return pixel(viewWidth / 2, viewHeight / 2) == expected(east);
        })) << "turn "
            << turn << ": " << std::hex << pixel(viewWidth / 2, viewHeight / 2);
        // Out of view and back: the picture stays cached, so only the first turn decodes.
        EXPECT_EQ(pictureDecodes(), 1);
    }
}

TEST_F(MapCollection, bestMapPutsTheDetailedMapOverTheWorldMapAtTheAvatar) {
    // The world map comes last, so that by the order of loading it would cover the other.
    const Placed detailed{writeSolidBmp("detailed.bmp", 64, 48, Rgb{220, 20, 20}),
                          64,
                          48,
                          lonUnits(2),
                          latUnits(50),
                          degree / 64,
                          Rgb{220, 20, 20}};
    const Placed world{writeSolidBmp("world.bmp", 64, 32, Rgb{20, 20, 220}),
                       64,
                       32,
                       lonUnits(-10),
                       latUnits(55),
                       degree / 4,
                       Rgb{20, 20, 220}};
    ASSERT_EQ(restore(profileText({detailed, world})), 0);
    ASSERT_EQ(this->maps().size(), 2u);
    {
        tavlo::ViewLock lock(*state());
        state()->frame.zoom = degree / 200; // the detailed map 200 display pixels wide
    }
    // A point of the detailed map away from the avatar's icon, which the view centres on.
    double avatarLon = 2.5, avatarLat = 49.8;
    const auto detailedShown = [&] {
        int x = 0, y = 0;
        displayOf(lonUnits(avatarLon - 0.15), latUnits(avatarLat + 0.1), &x, &y);
        return pixel(x, y);
    };
    ASSERT_EQ(pushPosition(lonUnits(avatarLon), latUnits(avatarLat)), 0);
    tavlo::setFollow(*state(), 1);
    EXPECT_TRUE(orvik_test::waitFor([&] {
        drawAll();
        return detailedShown() == expected(detailed);
    })) << std::hex
        << detailedShown();
    // Moving within it keeps it in front.
    avatarLon = 2.9;
    avatarLat = 49.5;
    ASSERT_EQ(pushPosition(lonUnits(avatarLon), latUnits(avatarLat)), 0);
    ASSERT_TRUE(settle());
    drawAll();
    EXPECT_EQ(detailedShown(), expected(detailed));
    tavlo::MapEntry* front = nullptr;
    {
        tavlo::ViewLock lock(*state());
        front = state()->frontMap;
    }
    ASSERT_NE(front, nullptr);
    EXPECT_NE(std::string(front->payload->source).find("detailed.bmp"), std::string::npos);
    {
        // The map menu acts on the map seen there, not the one loaded last.
        int x = 0, y = 0;
        displayOf(lonUnits(avatarLon - 0.15), latUnits(avatarLat + 0.1), &x, &y);
        tavlo::ViewLock lock(*state());
        EXPECT_EQ(tavlo::mapUnderPoint(*state(), x, y, false), front);
    }

    // Switched off in the map menu, the order of loading rules again; and on once more.
    const auto bestMapOn = [&] {
        tavlo::ViewLock lock(*state());
        return state()->bestMap;
    };
    longPressChoosing(110, viewWidth / 2, viewHeight / 2);
    EXPECT_FALSE(bestMapOn());
    drawAll();
    EXPECT_EQ(detailedShown(), expected(world));
    longPressChoosing(110, viewWidth / 2, viewHeight / 2);
    EXPECT_TRUE(bestMapOn());
    // Leaving the detailed map: the world map is the best there, and the view only follows.
    ASSERT_EQ(pushPosition(lonUnits(0), latUnits(52)), 0);
    ASSERT_TRUE(settle());
    drawAll();
    {
        tavlo::ViewLock lock(*state());
        front = state()->frontMap;
    }
    ASSERT_NE(front, nullptr);
    EXPECT_NE(std::string(front->payload->source).find("world.bmp"), std::string::npos);
}

// A JPEG wider than a bitmap: restored, and drawn from a reduced decode even where the view
// shows one display pixel per picture pixel.
TEST_F(MapCollection, aJpegWiderThanABitmapIsDrawnFromAReducedDecode) {
    const int width = 16000, height = 16;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
    for (std::size_t at = 0; at < pixels.size(); at += 3) {
        pixels[at] = 40;
        pixels[at + 1] = 160;
        pixels[at + 2] = 60;
    }
    tjhandle handle = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    ASSERT_EQ(tjCompress2(handle, pixels.data(), width, 0, height, TJPF_RGB, &jpeg, &size,
                          TJSAMP_444, 95, 0),
              0);
    const std::string file = ::testing::TempDir() + std::to_string(getpid()) + "-wide.jpg";
    orvik_test::removeAtExit(file);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(jpeg), size);
    tjFree(jpeg);
    tjDestroy(handle);

    const std::int64_t resolution = degree / 1000;
    const Placed wide{file,       width,           height, 1000 * resolution, 1000 * resolution,
                      resolution, Rgb{40, 160, 60}};
    ASSERT_EQ(restore(profileText({wide})), 0);
    ASSERT_EQ(this->maps().size(), 1u);
    centreOn(wide, resolution);
    EXPECT_TRUE(orvik_test::waitFor([&] {
        drawAll();
        const Rgb seen = rgbOf(centreOf(wide));
        return std::abs(seen.r - 40) <= 6 && std::abs(seen.g - 160) <= 6 &&
               std::abs(seen.b - 60) <= 6;
    }));
    const auto found = state()->pictures->peek(this->maps()[0]->pictureKey);
    ASSERT_NE(found.picture, nullptr);
    EXPECT_EQ(found.picture->denominator, 2);
    EXPECT_EQ(found.picture->width, width / 2);
}

// Three maps over one another: the profile's order puts the first in front and the last behind,
// against the order of loading, and is saved back as read.
TEST_F(MapCollection, theProfilesForegroundAndBackgroundChoicesHoldAndAreSavedBack) {
    const std::int64_t resolution = degree / 1000;
    std::vector<Placed> maps = grid(3, 1, 40, 30, resolution, 0);
    const std::string view =
        "tavloDecoration=0\ntavloScale=50000\ntavloScaleMin=1000\n"
        "tavloScaleMax=800000000\ntavloViewPosition=1/0(0,0)\ntavloBestMap=1\n"
        "tavloMapOrder=foreground,file:" +
        maps[0].file + "\ntavloMapOrder=background,file:" + maps[2].file +
        "\ntavloMapOrder=background,file:/not/here.bmp\n";
    ASSERT_EQ(restore(profileText(maps), view), 0);
    ASSERT_EQ(this->maps().size(), 3u);
    centreOn(maps[0], resolution / 4);
    // Loaded last, the third would cover the others; the first is in front instead.
    EXPECT_TRUE(drawnUntilShown({&maps[0]}));
    std::vector<int> tiers;
    for (tavlo::MapEntry* entry : this->maps()) tiers.push_back(entry->tier);
    EXPECT_EQ(tiers,
              (std::vector<int>{tavlo::tierForeground, tavlo::tierNormal, tavlo::tierBackground}));
    {
        tavlo::ViewLock lock(*state());
        EXPECT_TRUE(state()->bestMap) << "the profile's switch";
        // At the centre all three are alike: the switch keeps the order the profile made.
    }
    const std::string again = saved("tavloPersistence");
    EXPECT_NE(again.find("tavloBestMap=1\ntavloMapOrder=foreground,file:" + maps[0].file +
                         "\ntavloMapOrder=background,file:" + maps[2].file +
                         "\ntavloMapOrder=background,file:/not/here.bmp\n"),
              std::string::npos)
        << again;
    // The second sent to the background now: drawn, it stays under the first.
    {
        tavlo::ViewLock lock(*state());
        tavlo::putInTier(*state(), *this->maps()[1], tavlo::tierBackground);
    }
    drawAll();
    EXPECT_EQ(centreOf(maps[0]), expected(maps[0]));
}

} // namespace
} // namespace tavlo_test
