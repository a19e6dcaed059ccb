// Where a map's pixels come from: its own bitmap when the Database decoded the picture, else
// the picture cache, at the reduction the zoom needs and the budget allows; and what is drawn
// while a picture is on its way or found damaged.
#pragma once

#include <cstdint>
#include <memory>

#include "map_raster.h"
#include "picture_cache.h"

namespace tavlo {

struct ViewState;
struct MapEntry;

struct MapPixels {
    enum State { ready, decoding, damaged };
    State state = decoding;
    PixelPlane plane;
    int denominator = 1;      // picture pixels a side per plane pixel
    std::uint64_t serial = 0; // tells one bitmap from another for the stretched copy
    std::shared_ptr<const DecodedPicture> hold; // keeps a cached bitmap while it is drawn
};

// Starts a frame of the picture cache: asks for the pictures of the maps in view, in the order
// the view draws them, at reductions that keep the view within the budget, and lets the
// stretched copies of maps out of view go. Under viewLock.
void planPictures(ViewState& state);
// The pixels of the map as planned for this frame. Under viewLock.
MapPixels mapPixels(const MapEntry& entry);
// The plain outline with the map's name of a map still decoding, hatched for a damaged one;
// rect is the map's world rectangle, frame the view's or one that shows a copy of the map.
void drawPicturePlaceholder(ViewState& state, const MapEntry& entry, const WorldRect& rect,
                            const ViewFrame& frame, bool damaged);
// Names the pictures found damaged since the last call in one message, shown on the user-
// interface thread once the handler at hand (a draw) is over. Not under viewLock.
void reportDamagedPictures(ViewState& state);
// Makes the cache with the budget of the Database's profile key (or the default). Not under
// viewLock.
void startPictureCache(ViewState& state);
// Reads what the profile says about the pictures: its name, beside which relative map files
// are, and the picture budget ("databasePictureBudget", handed on by the application from the
// Database, whose section is restored before the view's). Called at start and when the
// view's section is restored, where asking the application is safe; not under viewLock.
void readProfileValues(ViewState& state);
void stopPictureCache(ViewState& state);

} // namespace tavlo
