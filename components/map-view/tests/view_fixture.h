// A running map view and Database in the stand-in application, with a position source of
// our own in the passing instance (the stand-in plays no source) and helpers to load pictures,
// push positions, draw and read the view's off-screen surface back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kalmo.h"
#include "platform/platform.h"
#include "standin.h"
#include "view_state.h"

namespace tavlo_test {

inline constexpr int viewWidth = 320;
inline constexpr int viewHeight = 240;
inline constexpr std::int64_t degree = geometryWorldUnitsPerDegree;

// Degrees as world units (latitude north is negative world y).
inline std::int64_t lonUnits(double degrees) {
    return static_cast<std::int64_t>(degrees * static_cast<double>(degree));
}
inline std::int64_t latUnits(double north) {
    return static_cast<std::int64_t>(-north * static_cast<double>(degree));
}

struct Rgb {
    int r, g, b;
};
Rgb rgbOf(PlatformColour c);

// A BMP file of one colour, written for the test.
std::string writeSolidBmp(const std::string& name, int width, int height, Rgb colour);

class ViewFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Called before the view is loaded, for application values it reads at start.
    virtual void beforeLoad() {}

    // Loads a picture through the load-map event; its result.
    int loadPicture(const std::string& path);
    // Moves the receiver's position through the Database's pipe handler.
    int pushPosition(std::int64_t worldX, std::int64_t worldY);
    void put(const char* key, KalmoWord value) { standIn.putConfig(view, key, value); }
    KalmoWord get(const char* key) { return standIn.getConfig(view, key); }
    void send(KalmoWord code, KalmoWord payload) { standIn.distribute(code, payload); }
    // A stylus event at the point.
    void stylus(int x, int y, int action);
    // A long press at the point whose menu answers with the command.
    void longPressChoosing(int command, int x, int y);
    void drawAll();
    PlatformColour pixel(int x, int y);
    tavlo::ViewState* state();
    std::vector<tavlo::MapEntry*> maps();
    int scale() { return static_cast<int>(get("tavloScale")); }
    // The scales the view announced, in order.
    std::vector<KalmoWord> announced() {
        std::vector<KalmoWord> scales;
        for (const auto& e : standIn.eventsWithCode(eventScaleAnnounced))
            if (e.sender == reinterpret_cast<KalmoWord>(view)) scales.push_back(e.payload);
        return scales;
    }
    std::int64_t originX();
    std::int64_t originY();
    // The display pixel of a world point under the current frame.
    void displayOf(std::int64_t worldX, std::int64_t worldY, int* x, int* y);
    // Waits until the worker has handled what is queued (bounded; false on a hang).
    bool settle();
    // The world rectangle and resolution the view draws a map with.
    void mapPlacement(tavlo::MapEntry* entry, tavlo::WorldRect* rect, std::int64_t* fx,
                      std::int64_t* fy);
    // Writes two calibration samples into the map's list and asks the view to store them.
    void calibrate(tavlo::MapEntry* entry, std::int64_t x1, std::int64_t y1, std::int64_t wx1,
                   std::int64_t wy1, std::int64_t x2, std::int64_t y2, std::int64_t wx2,
                   std::int64_t wy2);

    orvik_standin::StandIn standIn;
    Performer* database = nullptr;
    Performer* view = nullptr;
    Performer* source = nullptr;
    DataTransportByPassingSourceTable sourceTable{};
    DataTransportByPassingPerformerData* sourceData = nullptr;
    GeometryPointRecord viewPosition{};
    GeometryPointRecord viewSize{};
    std::int64_t D = 0;
};

std::string dataPath(const std::string& name);

} // namespace tavlo_test
