// The view's saved and restored states, its map query, and the notification worker's pace.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <thread>

#include "map_order.h"
#include "orvik/config_keys.h"
#include "view_fixture.h"
#include "wait_for.h"

namespace tavlo_test {
namespace {

class MapViewState : public ViewFixture {
protected:
    // Replaces the profile's sections with the given text and returns the result of the restore,
    // so each call starts from that text and not from what an earlier save left there.
    int restore(const std::string& text) {
        standIn.setSavedSections("profile",
                                 {{"databasePersistence", ""}, {"tavloPersistence", text}});
        return standIn.restoreProfile(standIn.memoryDevice(), "profile");
    }
    // Stands in for the user's pick: the answer is read through the user pointer at the moment the
    // menu opens, so the int behind it must outlive the hook.
    static int choose(void* user, PlatformMenu*, unsigned, int, int) {
        return *static_cast<int*>(user);
    }
};

TEST_F(MapViewState, savedTextHoldsTheFiveLines) {
    put("tavloDecoration", 7);
    send(eventScaleAnnounced, 50000);
    GeometryPointRecord origin{};
    geometryInitObject(&origin.header, geometryKindPoint, geometryTypeMap);
    origin.scalars.wide[0] = -1234;
    origin.scalars.wide[1] = 5678;
    // The record travels as the address of its header, so origin has to stay alive for the whole
    // call.
    put("tavloViewPosition", reinterpret_cast<KalmoWord>(&origin.header));
    ASSERT_EQ(standIn.saveProfile(standIn.memoryDevice(), "profile"), 0);
    // The comparison is exact, so key order, line ends and both scale limits, which the test never
    // sets, are all part of the format. An added sixth line would fail here too.
    EXPECT_EQ(standIn.savedSections("profile")["tavloPersistence"],
              "tavloDecoration=7\ntavloScale=50000\ntavloScaleMin=1000\ntavloScaleMax=800000000\n"
              "tavloViewPosition=1/0(-1234,5678)\n");
}

// One saved text and the view expected after it. Scale 200000, origin 0,0 and decoration 0 in the
// table are what the view holds when a key was not applied.
struct RestoreCase {
    const char* name;
    const char* text;
    int scale;
    std::int64_t x, y;
    int decoration;
    std::vector<KalmoWord> announced;
};

class MapViewRestore : public MapViewState, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(MapViewRestore, appliesKeysInTheirSavedOrder) {
    const RestoreCase& c = GetParam();
    // Drops the events recorded while the view was loading, so announced() lists just what the
    // restore sent.
    standIn.clearRecords();
    // The result is 0 for the bad position and the unknown key as well: text that cannot be
    // applied does not make the restore fail.
    EXPECT_EQ(restore(c.text), 0) << c.name;
    EXPECT_EQ(scale(), c.scale) << c.name;
    EXPECT_EQ(originX(), c.x) << c.name;
    EXPECT_EQ(originY(), c.y) << c.name;
    EXPECT_EQ(static_cast<int>(get("tavloDecoration")), c.decoration) << c.name;
    EXPECT_EQ(announced(), c.announced) << c.name;
}

// Keys are matched in the order in which they are saved. In the second case the position is
// applied, and the scale after it belongs to an earlier place, so 7000 is dropped and nothing is
// announced. In the fourth, 500 lies below the minimum of 1000, so the scale stays 200000 and that
// value is announced. In the last, decoration 5 is kept because it stands before the unknown key,
// while scale 3000 behind it is lost.
INSTANTIATE_TEST_SUITE_P(
    Table, MapViewRestore,
    ::testing::Values(RestoreCase{"all five",
                                  "tavloDecoration=3\ntavloScale=5000\ntavloScaleMin="
                                  "1000\ntavloScaleMax=9000\ntavloViewPosition=1/0(-1234,5678)\n",
                                  5000,
                                  -1234,
                                  5678,
                                  3,
                                  {5000}},
                      RestoreCase{"an earlier key after a later one is not applied",
                                  "tavloViewPosition=1/0(1,2)\ntavloScale=7000\n",
                                  200000,
                                  1,
                                  2,
                                  0,
                                  {}},
                      RestoreCase{"a bad position leaves the origin",
                                  "tavloScale=4000\ntavloViewPosition=nonsense\n",
                                  4000,
                                  0,
                                  0,
                                  0,
                                  {4000}},
                      RestoreCase{"a scale outside the limits keeps the zoom and still announces",
                                  "tavloScale=500\n",
                                  200000,
                                  0,
                                  0,
                                  0,
                                  {200000}},
                      RestoreCase{"an unknown key ends the restore",
                                  "tavloDecoration=5\nother=1\ntavloScale=3000\n",
                                  200000,
                                  0,
                                  0,
                                  5,
                                  {}}));

TEST_F(MapViewState, sameMapSpecificationReopensTheQueryWithEveryMapOnce) {
    ASSERT_EQ(loadPicture(writeSolidBmp("a.bmp", 16, 16, Rgb{1, 2, 3})), 0);
    ASSERT_EQ(loadPicture(writeSolidBmp("b.bmp", 16, 16, Rgb{4, 5, 6})), 0);
    ASSERT_TRUE(settle());
    ASSERT_EQ(maps().size(), 2u);
    const KalmoWord query = state()->mapQuery;
    put("tavloMapSpec", reinterpret_cast<KalmoWord>("database:/map?filter=id=0"));
    EXPECT_NE(state()->mapQuery, query);
    // Checked before settle: the new query has filled the list by the time put returns, with two
    // entries and not four.
    EXPECT_EQ(maps().size(), 2u);
    ASSERT_TRUE(settle());
    EXPECT_EQ(maps().size(), 2u) << "notifications of the old query are not applied";
}

TEST_F(MapViewState, emptyMapQueryIsRememberedSoLaterMapsAppear) {
    // A query without results still has to leave a valid handle, since -1 stands for no query and
    // later maps could not be reported to it.
    EXPECT_NE(state()->mapQuery, -1);
    EXPECT_TRUE(maps().empty());
    ASSERT_EQ(loadPicture(writeSolidBmp("late.bmp", 16, 16, Rgb{7, 8, 9})), 0);
    ASSERT_TRUE(settle());
    EXPECT_EQ(maps().size(), 1u);
}

TEST_F(MapViewState, savedStatesNestLikeAStack) {
    ASSERT_EQ(loadPicture(writeSolidBmp("kept.bmp", 16, 16, Rgb{9, 9, 9})), 0);
    ASSERT_TRUE(settle());
    send(eventScaleAnnounced, 30000);
    const std::int64_t x = originX();
    // Removes the announcement of 30000 made above, so the list at the end holds what saving and
    // restoring announced: 200000 for the fresh state, then 30000 for the one brought back.
    standIn.clearRecords();
    standIn.saveState(view);
    EXPECT_TRUE(maps().empty());
    EXPECT_EQ(scale(), 200000);
    EXPECT_EQ(state()->mapQuery, -1);
    // Gives the upper state a query and an entry of its own. After the restore the count must be 1
    // again, not 2, which shows that the two lists are not merged.
    put("tavloMapSpec", reinterpret_cast<KalmoWord>("database:/map?filter=id=0"));
    EXPECT_EQ(maps().size(), 1u);
    standIn.restoreState(view);
    EXPECT_EQ(maps().size(), 1u);
    EXPECT_EQ(scale(), 30000);
    EXPECT_EQ(originX(), x);
    EXPECT_EQ(announced(), (std::vector<KalmoWord>{200000, 30000}));
}

TEST_F(MapViewState, savedTextKeepsTheViewBeneathTheSavedStates) {
    put("tavloDecoration", 7);
    send(eventScaleAnnounced, 30000);
    ASSERT_EQ(standIn.saveProfile(standIn.memoryDevice(), "profile"), 0);
    const std::string own = standIn.savedSections("profile")["tavloPersistence"];
    // As calibration does: a state saved, another decoration and scale over it.
    standIn.saveState(view);
    put("tavloDecoration", 4);
    send(eventScaleAnnounced, 5000);
    // Guards the comparison below: had the scale not moved, both saved texts would match even if
    // the upper state were the one written.
    ASSERT_NE(scale(), 30000);
    ASSERT_EQ(standIn.saveProfile(standIn.memoryDevice(), "profile"), 0);
    EXPECT_EQ(standIn.savedSections("profile")["tavloPersistence"], own);
}

// What OK after a calibration and "Keep" of a map's own calibration ask for: the map in full,
// in front of the others as Full View of Map puts it, whether its entry is there yet or not.
class MapViewShownInFull : public MapViewState {
protected:
    // Moves the view a quarter turn of longitude away, where no map is.
    void lookElsewhere() {
        GeometryPointRecord far{};
        geometryInitObject(&far.header, geometryKindPoint, geometryTypeMap);
        {
            tavlo::ViewLock lock(*state());
            // The origin counts display pixels, that is world units divided by the zoom, so the 90
            // degrees are divided by the zoom before they are added.
            far.scalars.wide[0] = state()->frame.originX + lonUnits(90) / state()->frame.zoom;
            far.scalars.wide[1] = state()->frame.originY;
        }
        put("tavloViewPosition", reinterpret_cast<KalmoWord>(&far.header));
    }
    // Finds a map by the text of its source, not by pointer. Entries without a payload or source
    // are passed over, and the result is nullptr if none matches, so callers must check it.
    tavlo::MapEntry* entryOf(const std::string& url) {
        for (tavlo::MapEntry* entry : maps())
            if (entry->payload != nullptr && entry->payload->source != nullptr &&
                url == entry->payload->source)
                return entry;
        return nullptr;
    }
    // Draws before reading, because the pixel comes from the off-screen surface and would
    // otherwise show the previous drawing.
    PlatformColour centre() {
        drawAll();
        return pixel(viewWidth / 2, viewHeight / 2);
    }
};

TEST_F(MapViewShownInFull, aMapSentBackComesInFrontAndTheProfileKeepsWhatIsShown) {
    ASSERT_EQ(loadPicture(writeSolidBmp("under.bmp", 64, 64, Rgb{200, 10, 10})), 0);
    const std::string path = writeSolidBmp("sent-back.bmp", 32, 32, Rgb{10, 10, 200});
    const std::string url = "file:" + path;
    ASSERT_EQ(loadPicture(path), 0);
    ASSERT_TRUE(settle());
    tavlo::MapEntry* entry = entryOf(url);
    ASSERT_NE(entry, nullptr);
    {
        // The tier is changed under the view lock, and the braces release it before the calls that
        // follow.
        tavlo::ViewLock lock(*state());
        ASSERT_EQ(tavlo::putInTier(*state(), *entry, tavlo::tierBackground), 0);
    }
    lookElsewhere();
    // Makes sure the blue map is not in the centre already, so that its colour there afterwards
    // can be put down to tavloShowMap.
    ASSERT_NE(centre(), platformRgb(10, 10, 200));
    put(orvik::config::tavloShowMap, reinterpret_cast<KalmoWord>(url.c_str()));
    EXPECT_EQ(entry->tier, tavlo::tierNormal);
    EXPECT_EQ(centre(), platformRgb(10, 10, 200)) << "not shown in front, in full";
    ASSERT_EQ(standIn.saveProfile(standIn.memoryDevice(), "profile"), 0);
    EXPECT_EQ(standIn.savedSections("profile")["tavloPersistence"].find("tavloMapOrder"),
              std::string::npos)
        << "the profile keeps an order other than the one shown";
}

TEST_F(MapViewShownInFull, aMapNamedBeforeItArrivesIsShownWhenItDoes) {
    ASSERT_EQ(loadPicture(writeSolidBmp("first.bmp", 64, 64, Rgb{200, 10, 10})), 0);
    ASSERT_TRUE(settle());
    lookElsewhere();
    const std::string path = writeSolidBmp("arriving.bmp", 40, 20, Rgb{10, 150, 10});
    const std::string url = "file:" + path;
    put(orvik::config::tavloShowMap, reinterpret_cast<KalmoWord>(url.c_str()));
    ASSERT_NE(centre(), platformRgb(10, 150, 10));
    ASSERT_EQ(loadPicture(path), 0);
    // Polls instead of calling settle once; each try draws again, so the map is seen as soon as it
    // has arrived and been brought into view.
    ASSERT_TRUE(orvik_test::waitFor([&] { return centre() == platformRgb(10, 150, 10); }));
}

TEST_F(MapViewState, stopWithQueuedNotificationsReleasesEverything) {
    // Positions queue three entries each; the stop comes before the worker's next wake.
    for (int k = 0; k < 5; ++k) ASSERT_EQ(pushPosition(lonUnits(k), latUnits(k)), 0);
    // Up to fifteen entries, three for each of five positions, can still be queued when the view
    // is unloaded.
    EXPECT_EQ(standIn.unload(view), 0);
    EXPECT_EQ(componentGetPrivateData(view), 0);
    view = nullptr;
}

// Ten positions a second: every entry queued at a wake is handled and the LAI record is read
// once, so the queue stays short and the followed avatar is where the last position put it.
TEST_F(MapViewState, workerKeepsUpWithTenPositionsASecond) {
    int chosen = 109; // Follow Avatar
    // The hook keeps the address of a local variable, so it is removed again below, before chosen
    // goes out of scope.
    hookMenu(&choose, &chosen);
    stylus(160, 120, 1);
    // Keeps the stylus down long enough to count as a long press, which opens the menu that the
    // hook answers.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    stylus(160, 120, 0);
    hookMenu(nullptr, nullptr);
    ASSERT_TRUE(state()->following);

    int longest = 0;
    std::int64_t lastX = 0, lastY = 0;
    for (int k = 1; k <= 30; ++k) {
        lastX = lonUnits(8.0 + 0.01 * k);
        lastY = latUnits(47.0 + 0.01 * k);
        ASSERT_EQ(pushPosition(lastX, lastY), 0);
        // The worker takes entries off this list at the same time, so its length is read under the
        // queue lock.
        lockMutex(state()->queueLock);
        longest = std::max(longest, listLen(state()->queue));
        unlockMutex(state()->queueLock);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Three positions a wake make nine entries; the limit of 12 leaves room for one position more.
    // A worker handling one entry a wake would let the queue grow past it.
    EXPECT_LE(longest, 12) << "three entries a position, two or three positions a wake";
    // The last position may still be queued when the loop ends, so the check is repeated for up to
    // 2000 ms, with the display point worked out anew from the current frame each time.
    const bool centred = standIn.waitUntil(
        [&](const orvik_standin::StandIn&) {
            int x = 0, y = 0;
            displayOf(lastX, lastY, &x, &y);
            return x == viewWidth / 2 && y == viewHeight / 2;
        },
        2000);
    EXPECT_TRUE(centred);
}

} // namespace
} // namespace tavlo_test
