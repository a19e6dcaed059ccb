// Loading maps, their calibration and transformation, and the notifications of their changes.
#include <array>
#include <cstring>
#include <string>

#include "database_fixture.h"

namespace database_tests {
namespace {

MapPayload* onlyMap(TestUser& user, KalmoWord* item = nullptr) {
    const Opened opened = user.open("database:/map");
    EXPECT_EQ(opened.count, 1);
    if (opened.items.size() != 1) return nullptr;
    if (item != nullptr) *item = opened.items[0];
    return static_cast<MapPayload*>(user.access(opened.items[0]).data);
}

std::vector<std::int64_t> scalarsOf(const GeometryObject* object, int count) {
    std::vector<std::int64_t> out;
    for (int i = 0; i < count; ++i) out.push_back(geometryGetScalar(object, i));
    return out;
}

TEST_F(DatabaseTest, ALoadedPictureGetsTheDefaultCalibration) {
    startDatabase();
    TestUser& user = addUser();
    ASSERT_EQ(loadPicture("maps/x.bmp", 640, 480), 0);
    MapPayload* map = onlyMap(user);
    ASSERT_NE(map, nullptr);
    const std::int64_t d = standIn->degreesPerPixel();
    ASSERT_GT(d, 0);
    ASSERT_EQ(listLen(map->calibrationSamples), 2);
    const CalibrationSample* a = sampleAt(map, 0);
    const CalibrationSample* b = sampleAt(map, 1);
    EXPECT_EQ(a->mapPoint.header.type->typeNumber, geometryTypeMap);
    EXPECT_EQ(a->worldPoint.header.type->typeNumber, geometryTypeWorld);
    EXPECT_EQ(scalarsOf(&a->mapPoint.header, 2), (std::vector<std::int64_t>{0, 0}));
    EXPECT_EQ(scalarsOf(&a->worldPoint.header, 2), (std::vector<std::int64_t>{0, 0}));
    EXPECT_EQ(scalarsOf(&b->mapPoint.header, 2), (std::vector<std::int64_t>{639, 479}));
    EXPECT_EQ(scalarsOf(&b->worldPoint.header, 2),
              (std::vector<std::int64_t>{639 * 100000 * d, 479 * 100000 * d}));
    EXPECT_EQ(scalarsOf(&map->picture->scaleFactor.header, 2),
              (std::vector<std::int64_t>{100000 * d, 100000 * d}));
    EXPECT_EQ(scalarsOf(&map->picture->pictureRectangle.header, 4),
              (std::vector<std::int64_t>{0, 0, 640 * 100000 * d, 480 * 100000 * d}));
    EXPECT_EQ(toUtf8(map->name), "x");
}

TEST_F(DatabaseTest, RecalculationFollowsTheFirstTwoSamples) {
    startDatabase();
    TestUser& user = addUser();
    ASSERT_EQ(loadPicture("m.bmp", 400, 300), 0);
    KalmoWord item = 0;
    MapPayload* map = onlyMap(user, &item);
    ASSERT_NE(map, nullptr);

    using Sample = std::array<std::int64_t, 4>; // map x, map y, world x, world y
    const auto setSamples = [&](const Sample& first, const Sample& second) {
        setSample(sampleAt(map, 0), first[0], first[1], first[2], first[3]);
        setSample(sampleAt(map, 1), second[0], second[1], second[2], second[3]);
    };
    const auto factors = [&] { return scalarsOf(&map->picture->scaleFactor.header, 2); };
    const auto rectangle = [&] { return scalarsOf(&map->picture->pictureRectangle.header, 4); };
    const std::vector<std::int64_t> hundredEach{100, 100};

    setSamples({100, 50, 10000, 7000}, {300, 250, 30000, 27000});
    EXPECT_EQ(user.modify(item, "calibration"), 0);
    EXPECT_EQ(factors(), hundredEach);
    // Offset (0, 2000); the rectangle covers the whole picture, w x h pixels.
    EXPECT_EQ(rectangle(), (std::vector<std::int64_t>{0, 2000, 40000, 32000}));

    // Mirrored samples still give positive factors and an ordered rectangle.
    setSamples({300, 250, 10000, 7000}, {100, 50, 30000, 27000});
    EXPECT_EQ(user.modify(item, "calibration"), 0);
    EXPECT_EQ(factors(), hundredEach);
    EXPECT_EQ(rectangle(), (std::vector<std::int64_t>{-20000, -18000, 20000, 12000}));

    // Equal map x (or y) cannot be solved: the transformation stays as it was.
    const std::vector<std::int64_t> before = rectangle();
    for (auto [ax, ay, bx, by] : {std::tuple{5, 1, 5, 9}, std::tuple{1, 5, 9, 5}}) {
        setSamples({ax, ay, 1, 2}, {bx, by, 900, 800});
        EXPECT_EQ(user.modify(item, "calibration"), 0);
        EXPECT_EQ(factors(), hundredEach);
        EXPECT_EQ(rectangle(), before);
    }
    // Another attribute changes nothing.
    setSamples({0, 0, 0, 0}, {10, 10, 50, 50});
    EXPECT_EQ(user.modify(item, "colour"), 0);
    EXPECT_EQ(factors(), hundredEach);
}

struct SourceCase {
    const char* picturePath; // where the test puts the picture, under the scratch folder
    const char* source;      // with %s standing for the scratch folder
    const char* profile;     // the same; null for no profile name
    KalmoWord result;
};

std::string expand(const char* text, const std::string& scratch) {
    std::string out(text);
    const std::size_t at = out.find("%s");
    if (at != std::string::npos) out.replace(at, 2, scratch);
    return out;
}

TEST_F(DatabaseTest, SourcesAreCheckedAndRelativeOnesFoundBesideTheProfile) {
    startDatabase();
    TestUser& user = addUser();
    const SourceCase cases[] = {
        {"docs/maps/x.bmp", "file:/./maps/x.bmp", "file:%s/docs/orvik.txt", 0},
        {"docs/maps/y.bmp", "file:/../docs/./maps/y.bmp", "file:%s/docs/orvik.txt", 0},
        {"docs/maps/z.bmp", "file:%s/docs/maps/z.bmp", nullptr, 0},
        {"docs/maps/w.bmp", "file:/./maps/w.bmp", nullptr, -2},
        {"docs/maps/v.bmp", "file:/./maps/v.bmp", "positioning:/orvik.txt", -8},
        {"docs/maps/u.bmp", "file:/./maps/u.bmp", "noprofile", -8},
        {"docs/maps/t.bmp", "file:/./maps/t.bmp", "file:%s/docs/elsewhere/orvik.txt", -2},
        {"docs/maps/s.bmp", "database:/map", nullptr, -8},
        {"docs/maps/r.bmp", "file:relative/r.bmp", nullptr, -8},
        {"docs/maps/q.bmp", "file:%s/docs/maps/absent.bmp", nullptr, -2},
    };
    int loaded = 0;
    for (const SourceCase& c : cases) {
        picture(c.picturePath, 3, 2);
        const std::string profile = c.profile ? expand(c.profile, scratch) : "";
        standIn->setApplicationValue("orvikProfileName",
                                     c.profile ? reinterpret_cast<KalmoWord>(profile.c_str()) : 0);
        const std::string mapSource = expand(c.source, scratch);
        EXPECT_EQ(loadMap(mapSource), c.result) << c.source;
        if (c.result == 0) ++loaded;
        EXPECT_EQ(user.open("database:/map").count, loaded)
            << "a failed load leaves the list as it was";
    }
    standIn->setApplicationValue("orvikProfileName", 0);
    // The source is kept exactly as given; the name comes from it.
    const Opened opened = user.open("database:/map?select=name:string");
    ASSERT_EQ(opened.count, 3);
    EXPECT_EQ(toUtf8(static_cast<const char16_t*>(user.access(opened.items[0]).data)), "x");
    const Opened sources = user.open("database:/map?filter=source=\"file:/./maps/x.bmp\"");
    EXPECT_EQ(sources.count, 1);
}

TEST_F(DatabaseTest, AKindOtherThanMapOrAPictureThatDoesNotDecodeIsRefused) {
    startDatabase();
    TestUser& user = addUser();
    picture("a.bmp", 2, 2);
    KalmoSyncSignal* signal = createSyncSignal(0, 0);
    LoadMapRequest request{"track", fileUrl("a.bmp").c_str(), signal, 1, 0, 0, 0};
    standIn->distribute(eventLoadMap, reinterpret_cast<KalmoWord>(&request));
    EXPECT_EQ(request.result, -8);
    EXPECT_EQ(receiveSyncSignal(0, signal), 0);
    deleteSyncSignal(signal);

    const std::string broken = scratch + "/broken.jpg";
    FILE* file = std::fopen(broken.c_str(), "wb");
    std::fputs("not a picture", file);
    std::fclose(file);
    EXPECT_EQ(loadMap("file:" + broken), -2);
    EXPECT_EQ(user.open("database:/map").count, 0);
    // Events of other codes are not the Database's business.
    LoadMapRequest untouched{"map", fileUrl("a.bmp").c_str(), nullptr, 5, 0, 0, 0};
    standIn->distribute(eventJumpToMap, reinterpret_cast<KalmoWord>(&untouched));
    EXPECT_EQ(untouched.result, 5);
}

TEST_F(DatabaseTest, OnlyFilteredQueriesHearOfANewMap) {
    startDatabase();
    TestUser& list = addUser("List");
    TestUser& view = addUser("View");
    const std::string source = fileUrl("new.bmp");
    const Opened plain = list.open("database:/map");
    const Opened bySource = view.open("database:/map?filter=source=\"" + source + "\"");
    const Opened other = view.open("database:/map?filter=source=\"file:/elsewhere.bmp\"");
    const Opened all = view.open("database:/map?filter=id=0");
    picture("new.bmp", 5, 5);
    ASSERT_EQ(loadMap(source), 0);

    EXPECT_TRUE(list.notifications().empty());
    const std::vector<Notification> told = view.notifications();
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].query, bySource.handle);
    EXPECT_EQ(told[1].query, all.handle);
    for (const Notification& n : told) {
        EXPECT_EQ(n.kind, 1);
        EXPECT_EQ(n.detail, "");
    }
    // The new item is the query's own: it serves the map and matches it from another query.
    const auto* map = static_cast<const MapPayload*>(view.access(told[0].item).data);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(std::string(map->source), source);
    EXPECT_EQ(view.compare(told[0].item, told[1].item), 4);
    EXPECT_EQ(listLen(map->calibrationSamples), 2) << "the map enters with its calibration";
    (void)plain;
    (void)other;
}

TEST_F(DatabaseTest, ModifyTellsEveryHoldingQueryBeforeAndAfter) {
    startDatabase();
    auto [view, list, viewAll, listNames] = loadTwoMapsForViewAndList();
    const Opened viewB = view.open("database:/map?filter=source=\"" + fileUrl("b.bmp") + "\"");
    const Opened laiQuery = list.open("database:/lai");
    ASSERT_EQ(viewB.count, 1);

    EXPECT_EQ(view.modify(listNames.items[0], "calibration"), 0);
    const std::vector<Notification> v = view.notifications();
    const std::vector<Notification> l = list.notifications();
    ASSERT_EQ(v.size(), 2u);
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(v[0].query, viewAll.handle);
    EXPECT_EQ(v[0].item, viewAll.items[0]);
    EXPECT_EQ(v[0].kind, 3);
    EXPECT_EQ(v[1].kind, 4);
    EXPECT_EQ(l[0].item, listNames.items[0]);
    EXPECT_EQ(l[0].kind, 3);
    EXPECT_EQ(l[1].kind, 4);
    for (const auto& n : {v[0], v[1], l[0], l[1]}) EXPECT_EQ(n.detail, "calibration");

    // A modify of the LAI record changes nothing and tells nobody.
    view.clear();
    list.clear();
    EXPECT_EQ(list.modify(laiQuery.items[0], "calibration"), 0);
    EXPECT_TRUE(view.notifications().empty());
    EXPECT_TRUE(list.notifications().empty());
}

TEST_F(DatabaseTest, DeleteTellsEveryHoldingQueryAndTakesTheItemsOut) {
    startDatabase();
    auto [view, list, viewAll, listNames] = loadTwoMapsForViewAndList();
    ASSERT_EQ(listNames.count, 2);

    EXPECT_EQ(list.remove(listNames.items[0]), 0);
    const std::vector<Notification> v = view.notifications();
    const std::vector<Notification> l = list.notifications();
    ASSERT_EQ(v.size(), 1u);
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(v[0].kind, 2);
    EXPECT_EQ(v[0].query, viewAll.handle);
    EXPECT_EQ(v[0].item, viewAll.items[0]);
    EXPECT_EQ(l[0].kind, 2);
    EXPECT_EQ(l[0].item, listNames.items[0]);
    // Both results are one shorter: the items that left serve nothing; the map is gone.
    EXPECT_EQ(view.access(viewAll.items[0]).data, nullptr);
    EXPECT_EQ(list.access(listNames.items[0]).data, nullptr);
    EXPECT_NE(view.access(viewAll.items[1]).data, nullptr);
    EXPECT_EQ(view.open("database:/map").count, 1);
    // The left item still matches itself, so a user can find the entry it kept for it.
    EXPECT_EQ(view.compare(v[0].item, viewAll.items[0]), 1);
    // Deleting through a handle that no longer names an item does nothing.
    list.clear();
    view.clear();
    EXPECT_EQ(list.remove(listNames.items[0]), 0);
    EXPECT_TRUE(view.notifications().empty());
    EXPECT_EQ(view.open("database:/map").count, 1);
}

TEST_F(DatabaseTest, HandlersThatCloseQueriesOrDeleteMapsWhileBeingToldAreSafe) {
    startDatabase();
    TestUser& closer = addUser("Closer");
    TestUser& deleter = addUser("Deleter");
    TestUser& witness = addUser("Witness");
    ASSERT_EQ(loadPicture("a.bmp", 4, 4), 0);
    const Opened closing = closer.open("database:/map");
    const Opened deleting = deleter.open("database:/map");
    const Opened watching = witness.open("database:/map");
    closer.onNotify = [&](const Notification& n) { closer.close(n.query); };
    deleter.onNotify = [&](const Notification& n) {
        if (n.kind == 3) deleter.remove(n.item);
    };
    // Told in opening order: the closer closes its query on "about to change", the deleter
    // then deletes the map. By the witness's turn the map has left: it hears only that, and
    // nobody hears "changed" of a map that is gone.
    EXPECT_EQ(witness.modify(watching.items[0], "calibration"), 0);
    std::vector<KalmoWord> heard;
    for (const Notification& n : witness.notifications()) heard.push_back(n.kind);
    EXPECT_EQ(heard, (std::vector<KalmoWord>{2}));
    for (const Notification& n : deleter.notifications()) EXPECT_NE(n.kind, 4);
    EXPECT_EQ(witness.open("database:/map").count, 0);
    EXPECT_EQ(closer.close(closing.handle), 0) << "closing again is harmless";
    (void)deleting;
}

// The source is saved as one line of the profile: a name that would split it is refused, so
// that no profile is written that cannot be read back.
TEST_F(DatabaseTest, ANameThatCannotBeOneProfileLineIsRefused) {
    startDatabase();
    TestUser& user = addUser();
    for (const char* name : {"line\nbreak.bmp", "carriage\rreturn.bmp", "end.bmp\r"}) {
        EXPECT_EQ(loadPicture(name, 4, 4), -8) << name;
    }
    EXPECT_EQ(user.open("database:/map").count, 0);
}

TEST_F(DatabaseTest, AMapWhoseSourceCannotBeWrittenIsLeftOutOfTheSavedText) {
    startDatabase();
    picture("kept.bmp", 4, 4);
    picture("changed.bmp", 4, 4);
    ASSERT_EQ(loadMap(fileUrl("kept.bmp")), 0);
    std::string alone;
    ASSERT_EQ(saveDirect(alone), 0);
    ASSERT_EQ(loadMap(fileUrl("changed.bmp")), 0);
    TestUser& user = addUser();
    const Opened maps = user.open("database:/map");
    ASSERT_EQ(maps.count, 2);
    // A user that writes into the source it was given, against the rules.
    auto* changed = static_cast<MapPayload*>(user.access(maps.items[1]).data);
    ASSERT_NE(changed, nullptr);
    *std::strrchr(changed->source, '/') = '\n';
    std::string bytes;
    ASSERT_EQ(saveDirect(bytes), 0);
    EXPECT_EQ(bytes, alone);
}

} // namespace
} // namespace database_tests
