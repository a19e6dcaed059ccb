// The view's map entries against maps that the Database deletes or recalibrates under them.
#include <gtest/gtest.h>

#include <vector>

#include "view_fixture.h"

namespace tavlo_test {
namespace {

// Two maps of one size at one place, the blue one in front and shown in the view's centre.
class MapViewLifetime : public ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        ASSERT_EQ(loadPicture(writeSolidBmp("red.bmp", 64, 32, Rgb{255, 0, 0})), 0);
        ASSERT_EQ(loadPicture(writeSolidBmp("blue.bmp", 64, 32, Rgb{0, 0, 255})), 0);
        ASSERT_TRUE(settle());
        const std::vector<tavlo::MapEntry*> all = maps();
        ASSERT_EQ(all.size(), 2u);
        frontItem = all[0]->item;
        send(eventJumpToMap, frontItem);
        ASSERT_TRUE(settle());
        drawAll();
        ASSERT_EQ(centre(), 0x0000FFu);
    }
    PlatformColour centre() { return pixel(viewWidth / 2, viewHeight / 2); }
    // The way the list view deletes a map: through the sharing interaction, on this thread.
    int deleteMap(KalmoWord item) { return componentDataTransportBySharingDelete(view, item); }
    int recalibrate(KalmoWord item) {
        return componentDataTransportBySharingModify(
            view, item, reinterpret_cast<KalmoWord>("calibration"), 0, 0);
    }
    KalmoMutex* databaseLock() { return standIn.instance(orvik_standin::Kind::sharing)->mutex; }

    KalmoWord frontItem = 0;
};

// A busy user-interface thread: the view's lock is held (after the Database's, in their
// order) while the map goes and the view is composed, so the worker cannot have handled the
// notification in between.
TEST_F(MapViewLifetime, aDeletedMapIsNotDrawnEvenBeforeTheWorkerRuns) {
    {
        orvik::MutexHold database(databaseLock());
        tavlo::ViewLock busy(*state());
        ASSERT_EQ(deleteMap(frontItem), 0);
        EXPECT_EQ(maps().size(), 1u) << "the entry goes with the record";
        tavlo::composeView(*state(), tavlo::ScreenRect{0, 0, viewWidth - 1, viewHeight - 1});
        EXPECT_EQ(centre(), 0xFF0000u) << "the map beneath shows";
    }
    ASSERT_TRUE(settle());
    EXPECT_EQ(maps().size(), 1u);
}

// The Database's lock is held across a calibration change and a delete of the same map, as one
// long operation of another user would: the worker takes the change up only after the record
// is gone.
TEST_F(MapViewLifetime, aMapRecalibratedAndDeletedBeforeTheWorkerRunsIsLeftAlone) {
    lockMutex(databaseLock());
    const int modified = recalibrate(frontItem);
    const int deleted = deleteMap(frontItem);
    unlockMutex(databaseLock());
    ASSERT_EQ(modified, 0);
    ASSERT_EQ(deleted, 0);
    ASSERT_TRUE(settle());
    EXPECT_EQ(maps().size(), 1u);
    drawAll();
    EXPECT_EQ(centre(), 0xFF0000u);
}

// The user's own view lies saved beneath calibration's while the map goes.
TEST_F(MapViewLifetime, aMapDeletedWhileTheViewIsSavedIsGoneWhenItComesBack) {
    standIn.saveState(view);
    put("tavloMapSpec", reinterpret_cast<KalmoWord>("database:/map?filter=id=0"));
    ASSERT_EQ(maps().size(), 2u);
    ASSERT_EQ(deleteMap(frontItem), 0);
    EXPECT_EQ(maps().size(), 1u) << "the calibration view's entry goes at once as well";
    ASSERT_TRUE(settle());
    standIn.restoreState(view);
    const std::vector<tavlo::MapEntry*> back = maps();
    EXPECT_EQ(back.size(), 1u);
    for (const tavlo::MapEntry* entry : back) EXPECT_NE(entry->item, frontItem);
    drawAll();
    EXPECT_EQ(centre(), 0xFF0000u);
}

// An LAI record that a user deletes leaves the view's LAI list at once.
TEST_F(MapViewLifetime, aDeletedLaiRecordLeavesTheViewAtOnce) {
    ASSERT_EQ(pushPosition(lonUnits(1), latUnits(1)), 0);
    ASSERT_TRUE(settle());
    KalmoWord laiItem = 0;
    {
        tavlo::ViewLock lock(*state());
        GeometryListIterator* it = geometryListCreateIterator(state()->lais, nullptr, 0);
        ASSERT_NE(it, nullptr);
        if (geometryListNextItem(it) != 0)
            laiItem = reinterpret_cast<tavlo::LaiEntry*>(geometryListGetName(it))->item;
        geometryListDeleteIterator(it);
    }
    ASSERT_NE(laiItem, 0);
    orvik::MutexHold database(databaseLock());
    tavlo::ViewLock busy(*state());
    ASSERT_EQ(deleteMap(laiItem), 0);
    GeometryListIterator* it = geometryListCreateIterator(state()->lais, nullptr, 0);
    ASSERT_NE(it, nullptr);
    EXPECT_EQ(geometryListNextItem(it), 0);
    geometryListDeleteIterator(it);
}

} // namespace
} // namespace tavlo_test
