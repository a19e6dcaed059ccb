// What the view draws with: the off-screen surface, fonts, pens, the popup menu and the
// avatar icon.
#include <dlfcn.h>

#include <string>

#include "decoration_text.h"
#include "orvik/text.h"
#include "platform/draw.h"
#include "platform/modal.h"
#include "platform/window.h"
#include "trail_drawing.h"
#include "view_state.h"

namespace tavlo {
namespace {

// Builds and frees the set of drawing objects kept in state.draw. createDrawingResources sizes an
// off-screen bitmap to the display, makes fonts, pens, brush, menu and icon around it, and
// succeeds only if that bitmap exists. On failure it calls releaseDrawingResources itself, so the
// caller has nothing to clean up. The helpers return objects that the set then owns, and the icon
// falls back from a file to a drawn picture.
constexpr int avatarSize = 32;
constexpr int staleRingWidth = 3;

// The folder this plug-in was loaded from: the program directory, where the icons lie.
std::string pluginDirectory() {
    // dladdr looks up the module that contains the given address, so a function defined here leads
    // to this plug-in's own file and not to the host program.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&createDrawingResources), &info) == 0 ||
        info.dli_fname == nullptr)
        return ".";
    std::string path = info.dli_fname;
    const std::size_t slash = path.rfind('/');
    // "/a/b/plugin.so" gives "/a/b" and a bare file name gives ".". A file directly under the root
    // gives an empty string, which still works because loadAvatar appends "/icons/...".
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// A plain marker of our own when the icon file is missing: a red ring with a dark centre.
PlatformIcon* drawnAvatar() {
    PlatformBitmap* bitmap = bitmapCreate(avatarSize, avatarSize);
    if (bitmap == nullptr) return nullptr;
    PlatformDc* dc = dcCreateCompatible(nullptr);
    PlatformIcon* icon = nullptr;
    if (dc != nullptr) {
        // The bitmap selected before is kept, because ours must be out of the context again before
        // the context is deleted and the icon is made from it.
        PlatformBitmap* previous = dcSelectBitmap(dc, bitmap);
        // The background colour is also handed to iconCreateFromBitmap as the key, so the ring and
        // its centre must not be painted in it.
        const PlatformColour key = platformRgb(255, 0, 255);
        const PlatformRect all{0, 0, avatarSize, avatarSize};
        dcFillColour(dc, &all, key);
        PlatformBrush* red = brushCreateSolid(platformRgb(220, 30, 30));
        PlatformPen* outline = penCreate(penSolid, 2, platformRgb(0, 0, 0));
        dcSelectBrush(dc, red);
        dcSelectPen(dc, outline);
        // Both ellipses are centred on 16,16 in the 32-pixel square: 4..28 for the ring and 13..19
        // for the centre.
        dcEllipse(dc, 4, 4, 28, 28);
        dcSelectBrush(dc, brushStock(stockBlackBrush));
        dcEllipse(dc, 13, 13, 19, 19);
        // Stock objects take the places of our pen and brush first, since neither may be deleted
        // while selected in a context.
        dcSelectPen(dc, penStock(stockBlackPen));
        dcSelectBrush(dc, brushStock(stockWhiteBrush));
        brushDelete(red);
        penDelete(outline);
        dcSelectBitmap(dc, previous);
        dcDelete(dc);
        icon = iconCreateFromBitmap(bitmap, key, avatarSize);
    }
    bitmapDelete(bitmap);
    return icon;
}

// Returns an icon the caller owns. It can still be null when the file does not load and the
// substitute cannot be drawn either.
PlatformIcon* loadAvatar() {
    const std::u16string path =
        orvik::text::toUtf16((pluginDirectory() + "/icons/avatar-32.png").c_str());
    PlatformIcon* icon = iconLoadFile(path.c_str(), avatarSize);
    return icon != nullptr ? icon : drawnAvatar();
}

// 9 points on a 96 dpi display: a 9-pixel cell made glyphs 7 pixels high, too small to read
// on a desktop screen.
constexpr int labelEmPixels = 12;

// The negative height asks for an em height and not a cell height. The escapement counts tenths of
// a degree, so 2700 turns the text by 270 degrees to run downward.
PlatformFont* labelFont(int escapement) {
    const PlatformFontSpec spec{-labelEmPixels, 0, escapement, 500, 0, nullptr};
    return fontCreate(&spec);
}

// Menu 1: the popup "Map" with its sub-menu "Visibility".
bool buildMenu(DrawingResources& r) {
    r.menuResource = menuCreatePopup();
    PlatformMenu* map = menuCreatePopup();
    PlatformMenu* visibility = menuCreatePopup();
    if (r.menuResource == nullptr || map == nullptr || visibility == nullptr) {
        // The two menus are not yet attached to a parent, so they are destroyed here; menuResource
        // is already in the set and goes with releaseDrawingResources.
        if (map != nullptr) menuDestroy(map);
        if (visibility != nullptr) menuDestroy(visibility);
        return false;
    }
    menuAppendItem(map, 0, 100, u"Full View of Map");
    menuAppendItem(map, 0, 101, u"Show All Maps");
    menuAppendItem(map, 0, 102, u"Full Screen");
    menuAppendItem(visibility, 0, 105, u"Background");
    menuAppendItem(visibility, 0, 106, u"Foreground");
    menuAppendSubMenu(map, visibility, u"Visibility");
    menuAppendItem(map, 0, 108, u"Jump To Avatar");
    menuAppendItem(map, 0, 109, u"Follow Avatar");
    menuAppendItem(map, 0, 110, u"Best Map");
    menuAppendSubMenu(r.menuResource, map, u"Map");
    // popup is borrowed from menuResource, which owns the whole tree once the sub-menus are
    // appended. Only menuResource is destroyed later.
    r.popup = menuGetSubMenu(r.menuResource, 0);
    return r.popup != nullptr;
}

} // namespace

bool createDrawingResources(ViewState& state) {
    DrawingResources& r = state.draw;
    PlatformDc* windowDc = state.window != nullptr ? windowGetDc(state.window) : nullptr;
    r.surface = dcCreateCompatible(windowDc);
    r.width = dcGetDeviceCaps(windowDc != nullptr ? windowDc : r.surface, capHorizontalResolution);
    r.height = dcGetDeviceCaps(windowDc != nullptr ? windowDc : r.surface, capVerticalResolution);
    if (windowDc != nullptr) windowReleaseDc(state.window, windowDc);
    // Without usable sizes from the device context, the screen's size is used, so the surface can
    // still be made.
    if (r.width <= 0 || r.height <= 0) {
        PlatformSize screen{};
        screenGetSize(&screen);
        r.width = screen.width;
        r.height = screen.height;
    }
    if (r.surface != nullptr && r.width > 0 && r.height > 0) {
        r.surfaceBitmap = bitmapCreateCompatible(r.surface, r.width, r.height);
        if (r.surfaceBitmap != nullptr) {
            // The context's initial bitmap is remembered, because releaseDrawingResources has to
            // select it back before it deletes the surface.
            r.surfaceInitial = dcSelectBitmap(r.surface, r.surfaceBitmap);
            r.ratio = bitmapGetPixelRatio(r.surfaceBitmap);
        }
    }
    r.work = dcCreateCompatible(r.surface);
    r.labelFont = labelFont(0);
    r.downwardFont = labelFont(2700);
    const PlatformFontSpec number{32, 0, 0, 500, 0, nullptr};
    r.numberFont = fontCreate(&number);
    r.linePen = penCreate(penSolid, 2, platformRgb(0, 0, 0));
    r.dashPen = penCreate(penDash, 1, platformRgb(0, 0, 0));
    r.stalePen = penCreate(penSolid, staleRingWidth, platformRgb(0x80, 0x80, 0x80));
    r.markBrush = brushCreateSolid(openedTrailColour);
    // The result is not needed: a menu that fails leaves popup unset, and the view can still draw.
    buildMenu(r);
    r.avatar = loadAvatar();
    if (r.surfaceBitmap == nullptr) {
        releaseDrawingResources(state);
        return false;
    }
    return true;
}

void releaseDrawingResources(ViewState& state) {
    DrawingResources& r = state.draw;
    if (r.surface != nullptr) {
        // Selecting the initial bitmap back frees surfaceBitmap from the context, so that it can
        // be deleted below.
        dcSelectBitmap(r.surface, r.surfaceInitial);
        dcDelete(r.surface);
    }
    if (r.surfaceBitmap != nullptr) bitmapDelete(r.surfaceBitmap);
    if (r.work != nullptr) dcDelete(r.work);
    if (r.labelFont != nullptr) fontDelete(r.labelFont);
    if (r.downwardFont != nullptr) fontDelete(r.downwardFont);
    if (r.numberFont != nullptr) fontDelete(r.numberFont);
    if (r.linePen != nullptr) penDelete(r.linePen);
    if (r.dashPen != nullptr) penDelete(r.dashPen);
    if (r.stalePen != nullptr) penDelete(r.stalePen);
    if (r.markBrush != nullptr) brushDelete(r.markBrush);
    if (r.menuResource != nullptr) menuDestroy(r.menuResource);
    if (r.avatar != nullptr) iconDelete(r.avatar);
    // Resetting every member to its default makes a second release find nothing to free and lets
    // the resources be created anew.
    r = DrawingResources{};
}

} // namespace tavlo
