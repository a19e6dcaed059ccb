// The map view tests' Database, position source, BMP pictures, drawing and pixel read-back.
#include "view_fixture.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

#include <unistd.h>

#include "orvik/records.h"
#include "removed_at_exit.h"

namespace tavlo_test {

namespace {

// The 56-byte receiver record as the Database reads it.
struct ReceiverRecord {
    std::int32_t kind;
    std::uint32_t flags;
    CalendarTime time;
    std::int64_t latitude;
    std::int64_t longitude;
    std::int64_t altitude;
    std::int64_t spare;
};
// The two 32-bit fields and four 64-bit ones take 40 bytes, which leaves 16 for CalendarTime.
// pushPosition sends the struct as raw bytes, so a change of size has to stop the build.
static_assert(sizeof(ReceiverRecord) == 56);

// There is no device behind the source: opening hands out the fixed handle 1 and reports 0, so
// closeSource has nothing to release.
int openSource(Performer*, const char*, KalmoWord* handle) {
    if (handle != nullptr) *handle = 1;
    return 0;
}
int closeSource(Performer*, KalmoWord) { return 0; }

void put16(std::ofstream& out, std::uint16_t v) {
    out.put(static_cast<char>(v & 0xFF)).put(static_cast<char>(v >> 8));
}
void put32(std::ofstream& out, std::uint32_t v) {
    put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}

} // namespace

Rgb rgbOf(PlatformColour c) {
    return Rgb{static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF),
               static_cast<int>(c & 0xFF)};
}

std::string dataPath(const std::string& name) {
    return std::string(ORVIK_SOURCE_DIR) + "/components/map-view/tests/data/" + name;
}

std::string writeSolidBmp(const std::string& name, int width, int height, Rgb colour) {
    // Cases run in parallel processes: each writes its own files.
    const std::string path = ::testing::TempDir() + std::to_string(getpid()) + "-" + name;
    orvik_test::removeAtExit(path);
    std::ofstream out(path, std::ios::binary);
    // Each BMP row is padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16, a
    // width of 64 needs 192 and takes no padding.
    const int rowBytes = (width * 3 + 3) & ~3;
    out.write("BM", 2);
    // The pixels start after 54 header bytes, 14 for the file header and 40 for the information
    // header. A 64 by 32 picture comes to 54 + 192 * 32 = 6198 bytes.
    put32(out, static_cast<std::uint32_t>(54 + rowBytes * height));
    put32(out, 0);
    put32(out, 54);
    put32(out, 40);
    put32(out, static_cast<std::uint32_t>(width));
    put32(out, static_cast<std::uint32_t>(height));
    put16(out, 1);
    put16(out, 24);
    // Thirty header bytes are out by now, and these six zeros bring them to 54. The first of them
    // marks the pixels as uncompressed.
    for (int i = 0; i < 6; ++i) put32(out, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            out.put(static_cast<char>(colour.b))
                .put(static_cast<char>(colour.g))
                .put(static_cast<char>(colour.r));
        }
        for (int p = width * 3; p < rowBytes; ++p) out.put(0);
    }
    return path;
}

// Brings the parts up in order of dependence: the position source, then the Database, then the
// view, whose specs name database: addresses. Each component joins its instances before it is
// started. An ASSERT that fails here returns at once, and TearDown still runs and copes with the
// parts not yet made.
void ViewFixture::SetUp() {
    ASSERT_TRUE(standIn.ok());
    D = standIn.degreesPerPixel();
    ASSERT_GT(D, 0);

    InteractionInstance* passing = standIn.instance(orvik_standin::Kind::passing);
    sourceTable.openHandler = &openSource;
    sourceTable.closeHandler = &closeSource;
    source = generateDataTransportByPassingPerformer(passing, "TestPositionSource", 0, &sourceTable,
                                                     nullptr, nullptr);
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(registerPerformer(passing, 1, source), 0);

    using orvik_standin::Kind;
    ASSERT_EQ(standIn.load("Database", &database), 0);
    standIn.join(database, Kind::logging);
    standIn.join(database, Kind::events);
    standIn.join(database, Kind::sharing, {1});
    standIn.join(database, Kind::passing, {0});
    standIn.join(database, Kind::persistence, {2});
    ASSERT_EQ(standIn.startComponent(database), 0);

    geometryInitObject(&viewPosition.header, geometryKindPoint, geometryTypeScreen);
    geometryInitObject(&viewSize.header, geometryKindSize, geometryTypeScreen);
    viewPosition.scalars.screen[0] = 0;
    viewPosition.scalars.screen[1] = 0;
    viewSize.scalars.screen[0] = viewWidth;
    viewSize.scalars.screen[1] = viewHeight;
    // Pointers travel as plain words. They name fixture members and string literals, which stay
    // valid after SetUp returns, while the pairs array itself does not.
    const ComponentConfigPair pairs[] = {
        {"viewerPosition", reinterpret_cast<KalmoWord>(&viewPosition.header)},
        {"viewerSize", reinterpret_cast<KalmoWord>(&viewSize.header)},
        {"viewerHide", 0},
        {"viewerVisibilityLevel", 1},
        {"tavloDecoration", 0},
        {"tavloScaleMin", 1000},
        {"tavloScaleMax", 800000000},
        {"tavloAllowedActions", 3},
        {"tavloMapSpec", reinterpret_cast<KalmoWord>("database:/map?filter=id=0")},
        {"tavloLAISpec", reinterpret_cast<KalmoWord>("database:/lai")},
    };
    beforeLoad();
    ASSERT_EQ(standIn.load("Tavlo", &view, pairs, static_cast<int>(sizeof pairs / sizeof pairs[0])),
              0);
    standIn.join(view, Kind::logging);
    standIn.join(view, Kind::drawing);
    standIn.join(view, Kind::events);
    standIn.join(view, Kind::sharing, {0});
    standIn.join(view, Kind::persistence, {2});
    ASSERT_EQ(standIn.startComponent(view), 0);
    ASSERT_NE(state(), nullptr);
}

// Undoes SetUp backwards, so the view goes before the Database and both before the source. The
// null checks cover a SetUp that stopped early.
void ViewFixture::TearDown() {
    if (view != nullptr) standIn.unload(view);
    if (database != nullptr) standIn.unload(database);
    if (source != nullptr) {
        InteractionInstance* passing = standIn.instance(orvik_standin::Kind::passing);
        unregisterPerformer(passing, 1, source);
        deleteDataTransportByPassingPerformer(passing, source);
    }
}

int ViewFixture::loadPicture(const std::string& path) {
    const std::string url = "file:" + path;
    LoadMapRequest request{"map", url.c_str(), createSyncSignal(1, 0), -1, 0, 0, 0};
    send(eventLoadMap, reinterpret_cast<KalmoWord>(&request));
    // The request and the url text live in this call's frame, so it must not return before the
    // signal arrives; the result is read only after that.
    receiveSyncSignal(-1, request.signal);
    deleteSyncSignal(request.signal);
    return static_cast<int>(request.result);
}

int ViewFixture::pushPosition(std::int64_t worldX, std::int64_t worldY) {
    // Zeroed first, so the altitude and the spare field go out as 0. The coordinates passed in are
    // already world units, with north negative, and not degrees.
    ReceiverRecord record{};
    record.kind = 1;
    record.flags = 1 | 2 | 4;
    getLocalTime(&record.time);
    record.longitude = worldX;
    record.latitude = worldY;
    auto* data = static_cast<DataTransportByPassingPerformerData*>(source->data);
    return data->source->pipe(source, 1, &record, static_cast<int>(sizeof record));
}

void ViewFixture::stylus(int x, int y, int action) {
    orvik::StylusRecord record{};
    geometryInitObject(&record.point, geometryKindPoint, geometryTypeScreen);
    record.x = x;
    record.y = y;
    record.action = action;
    send(eventStylus, reinterpret_cast<KalmoWord>(&record));
}

namespace {

int chooseCommand(void* user, PlatformMenu*, unsigned, int, int) {
    return *static_cast<int*>(user);
}

} // namespace

void ViewFixture::longPressChoosing(int command, int x, int y) {
    int chosen = command;
    // The hook answers the menu in place of a user and keeps a pointer to the local chosen, so it
    // has to be removed before this returns. The menu must therefore open during the sends below.
    // The 150 ms are really waited, since the stylus record is given no time here; the stylus
    // rules count 100 ms as a long press.
    hookMenu(&chooseCommand, &chosen);
    stylus(x, y, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(150)); // a long press
    stylus(x, y, 0);
    hookMenu(nullptr, nullptr);
}

void ViewFixture::drawAll() {
    GeometryRecord area{};
    geometryInitObject(&area.header, geometryKindRectangle, geometryTypeScreen);
    area.scalars.screen[0] = 0;
    area.scalars.screen[1] = 0;
    area.scalars.screen[2] = viewWidth - 1;
    area.scalars.screen[3] = viewHeight - 1;
    standIn.draw(&area.header);
}

PlatformColour ViewFixture::pixel(int x, int y) {
    PlatformColour c = 0x123456;
    dcGetPixel(state()->draw.surface, x, y, &c);
    return c & 0xFFFFFF;
}

tavlo::ViewState* ViewFixture::state() {
    return reinterpret_cast<tavlo::ViewState*>(componentGetPrivateData(view));
}

std::vector<tavlo::MapEntry*> ViewFixture::maps() {
    std::vector<tavlo::MapEntry*> entries;
    tavlo::ViewState* s = state();
    // The lock covers only the walk over the list. The returned pointers are used after it is
    // released, so they hold only while their maps stay loaded.
    tavlo::ViewLock lock(*s);
    GeometryListIterator* it = geometryListCreateIterator(s->maps, nullptr, 0);
    // A new iterator stands before the first item, so it is advanced before each read. With no
    // iterator the result is an empty list.
    while (it != nullptr && geometryListNextItem(it) != 0)
        entries.push_back(reinterpret_cast<tavlo::MapEntry*>(geometryListGetName(it)));
    if (it != nullptr) geometryListDeleteIterator(it);
    return entries;
}

std::int64_t ViewFixture::originX() {
    return geometryGetScalar(reinterpret_cast<const GeometryObject*>(get("tavloViewPosition")), 0);
}

std::int64_t ViewFixture::originY() {
    return geometryGetScalar(reinterpret_cast<const GeometryObject*>(get("tavloViewPosition")), 1);
}

void ViewFixture::displayOf(std::int64_t worldX, std::int64_t worldY, int* x, int* y) {
    tavlo::ViewLock lock(*state());
    std::int64_t dx = 0, dy = 0;
    tavlo::displayOfWorld(state()->frame, worldX, worldY, &dx, &dy);
    *x = static_cast<int>(dx);
    *y = static_cast<int>(dy);
}

// Succeeds when the queue is empty in two readings 450 ms apart, so even an idle view costs one
// wait. A hundred rounds limit it to about 45 seconds of sleeping, after which it returns false.
// The lock is held just for counting, leaving the worker free to take items during the sleep.
bool ViewFixture::settle() {
    tavlo::ViewState* s = state();
    for (int round = 0; round < 100; ++round) {
        lockMutex(s->queueLock);
        const int queued = s->queue != nullptr ? listLen(s->queue) : 0;
        unlockMutex(s->queueLock);
        // Two of the worker's wakes: whatever was taken is handled by then.
        std::this_thread::sleep_for(std::chrono::milliseconds(450));
        if (queued == 0) {
            lockMutex(s->queueLock);
            const int still = s->queue != nullptr ? listLen(s->queue) : 0;
            unlockMutex(s->queueLock);
            if (still == 0) return true;
        }
    }
    return false;
}

void ViewFixture::mapPlacement(tavlo::MapEntry* entry, tavlo::WorldRect* rect, std::int64_t* fx,
                               std::int64_t* fy) {
    tavlo::ViewLock lock(*state());
    tavlo::mapGeometry(*state(), *entry, rect, fx, fy);
}

void ViewFixture::calibrate(tavlo::MapEntry* entry, std::int64_t x1, std::int64_t y1,
                            std::int64_t wx1, std::int64_t wy1, std::int64_t x2, std::int64_t y2,
                            std::int64_t wx2, std::int64_t wy2) {
    // The list must already hold two samples; they are overwritten in place and none is added.
    // Each pairs a point on the map with its world point.
    ListIndex at = listCreateIndex(entry->samples, 1);
    auto* a = reinterpret_cast<CalibrationSample*>(listAt(entry->samples, at));
    listIndexInc(&at);
    auto* b = reinterpret_cast<CalibrationSample*>(listAt(entry->samples, at));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    a->mapPoint.scalars.wide[0] = x1;
    a->mapPoint.scalars.wide[1] = y1;
    a->worldPoint.scalars.wide[0] = wx1;
    a->worldPoint.scalars.wide[1] = wy1;
    b->mapPoint.scalars.wide[0] = x2;
    b->mapPoint.scalars.wide[1] = y2;
    b->worldPoint.scalars.wide[0] = wx2;
    b->worldPoint.scalars.wide[1] = wy2;
    send(eventStoreCalibration, 0);
    ASSERT_TRUE(settle());
}

} // namespace tavlo_test
