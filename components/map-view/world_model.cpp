// The map-to-world model from two samples, its world rectangle, and world to picture pixels.
#include "world_model.h"

namespace tavlo {

// Divides world distance by pixel distance per axis and drops the sign. Pixels 100 and 300 at
// world 5000 and 9000 give resolution 20 and left 5000 - 100 * 20 = 3000. The division truncates,
// so sample a fits exactly and b may be slightly off.
bool modelFromSamples(const SamplePair& a, const SamplePair& b, MapModel* model) {
    const std::int64_t dmx = a.mapX - b.mapX;
    const std::int64_t dmy = a.mapY - b.mapY;
    if (dmx == 0 || dmy == 0 || model == nullptr) return false;
    std::int64_t fx = (a.worldX - b.worldX) / dmx;
    std::int64_t fy = (a.worldY - b.worldY) / dmy;
    if (fx < 0) fx = -fx;
    if (fy < 0) fy = -fy;
    model->resolutionX = fx;
    model->resolutionY = fy;
    model->left = a.worldX - a.mapX * fx;
    model->top = a.worldY - a.mapY * fy;
    return true;
}

// The far edges lie just past the last pixel: left 3000, width 200 and resolution 20 end at 7000.
WorldRect modelRectangle(const MapModel& model, std::int64_t width, std::int64_t height) {
    return WorldRect{model.left, model.top, model.left + width * model.resolutionX,
                     model.top + height * model.resolutionY};
}

bool pictureOfWorld(const MapModel& model, std::int64_t worldX, std::int64_t worldY,
                    std::int64_t* pictureX, std::int64_t* pictureY) {
    // Keeps the divisions below from dividing by zero. Results are not cut to the picture's size.
    if (model.resolutionX <= 0 || model.resolutionY <= 0) return false;
    *pictureX = (worldX - model.left) / model.resolutionX;
    *pictureY = (worldY - model.top) / model.resolutionY;
    return true;
}

MapModel defaultModel(const MapModel& calibrated, std::int64_t degreesPerPixel) {
    MapModel m = calibrated;
    m.resolutionX = defaultResolution(degreesPerPixel);
    m.resolutionY = m.resolutionX;
    return m;
}

} // namespace tavlo
