// The image decoder module and the few platform calls Kalmo makes through it. libkalmo links
// neither the platform layer nor Qt: both arrive with the module, on the first picture.
#pragma once

#include <string>

#include "imgdecmp/decompress.h"
#include "platform/draw.h"
#include "platform/window.h"

namespace kalmo_image {

struct DecoderModule {
    ImageDecodeEntry decompress;
    decltype(&windowGetDc) getDc;
    decltype(&windowReleaseDc) releaseDc;
    decltype(&dcGetDeviceCaps) deviceCaps;
    decltype(&bitmapDelete) deleteBitmap;
    ImageInspectEntry inspect; // null for a module without it
};

// The module's entries, loaded on first use and remembered for the life of the process.
// Null while the module or one of its entries cannot be found; the next call tries again.
const DecoderModule* decoderModule();

// The directory the module is loaded from: Kalmo's own, unless one was set (tests run Kalmo's
// code from outside the program directory).
std::string decoderDirectory();
void setDecoderDirectory(const std::string& directory);

} // namespace kalmo_image
