// Device contexts, bitmaps, pens, brushes, fonts, text and icons.
#pragma once

#include <cstdint>

#include "platform/types.h"

// Bitmaps are 32 bits per pixel, 0xFFRRGGBB in native byte order, rows top to bottom.
PLATFORM_API PlatformBitmap* bitmapCreate(int width, int height);
// The same without clearing: for a decoder that writes every pixel, clearing a large map
// first would cost about as much as decoding it.
PLATFORM_API PlatformBitmap* bitmapCreateUncleared(int width, int height);
// The same, for drawing with dc; dc may be null (the screen's format, which is the same). It
// has the display's device pixels: width x height logical pixels of ratio x ratio device
// pixels each, where ratio is that of the window dc was made for (1 without one).
PLATFORM_API PlatformBitmap* bitmapCreateCompatible(PlatformDc* dc, int width, int height);
PLATFORM_API void bitmapDelete(PlatformBitmap* bitmap);
// The size in logical pixels, the unit in which contexts draw on it.
PLATFORM_API int bitmapGetSize(PlatformBitmap* bitmap, PlatformSize* size);
// Device pixels a side per logical pixel: 1 but for a compatible bitmap of a HiDPI display;
// 0 for a null bitmap.
PLATFORM_API int bitmapGetPixelRatio(PlatformBitmap* bitmap);
// The pixel memory, writable in place (a decoder writes straight into it), in device pixels:
// size x ratio a side; bytesPerRow may be null. Null for a null bitmap.
PLATFORM_API std::uint32_t* bitmapGetPixels(PlatformBitmap* bitmap, int* bytesPerRow);

// Memory device contexts. A new one holds a 1 x 1 bitmap until one is selected into it, and
// takes the ratio of the reference for its compatible bitmaps.
PLATFORM_API PlatformDc* dcCreateCompatible(PlatformDc* reference);
PLATFORM_API void dcDelete(PlatformDc* dc);
// Selects the bitmap into a memory context and gives the one selected before (null at first).
PLATFORM_API PlatformBitmap* dcSelectBitmap(PlatformDc* dc, PlatformBitmap* bitmap);
PLATFORM_API PlatformBitmap* dcGetBitmap(PlatformDc* dc);

enum PlatformDeviceCap : int {
    capHorizontalResolution = 8, // screen width in pixels
    capVerticalResolution = 10,  // screen height in pixels
    capBitsPerPixel = 12,
    capLogicalPixelsX = 88, // logical pixels per inch
    capLogicalPixelsY = 90,
};
PLATFORM_API int dcGetDeviceCaps(PlatformDc* dc, int cap);
PLATFORM_API int screenGetSize(PlatformSize* size);

// Pens and brushes.
enum PlatformPenStyle : int { penSolid = 0, penDash = 1, penDot = 2, penNull = 5 };
PLATFORM_API PlatformPen* penCreate(int style, int width, PlatformColour colour);
PLATFORM_API void penDelete(PlatformPen* pen);
PLATFORM_API PlatformBrush* brushCreateSolid(PlatformColour colour);
PLATFORM_API void brushDelete(PlatformBrush* brush);

enum PlatformStockObject : int {
    stockWhiteBrush = 0,
    stockLightGrayBrush = 1,
    stockGrayBrush = 2,
    stockDarkGrayBrush = 3,
    stockBlackBrush = 4,
    stockNullBrush = 5,
    stockWhitePen = 6,
    stockBlackPen = 7,
    stockNullPen = 8,
};
// Stock pens and brushes live for the process; deleting them does nothing.
PLATFORM_API PlatformBrush* brushStock(int which);
PLATFORM_API PlatformPen* penStock(int which);
// The colours the system uses for menus and windows (the list control's background).
enum PlatformSystemColour : int { systemColourMenu = 4, systemColourWindow = 5 };
PLATFORM_API PlatformColour systemColour(int which);

// The previously selected object comes back; a new context holds the black pen, the white
// brush and the default font.
PLATFORM_API PlatformPen* dcSelectPen(PlatformDc* dc, PlatformPen* pen);
PLATFORM_API PlatformBrush* dcSelectBrush(PlatformDc* dc, PlatformBrush* brush);
PLATFORM_API PlatformFont* dcSelectFont(PlatformDc* dc, PlatformFont* font);

// Fonts. height > 0 is the cell height in pixels, < 0 the character height, 0 the default;
// width 0 keeps the face's proportions; escapement is the angle of the text's base line in
// tenths of a degree counter-clockwise (2700 runs downward); weight 100 to 900 (400 normal,
// 700 bold). A null or unknown face is the default face (DejaVu Sans).
struct PlatformFontSpec {
    int height;
    int width;
    int escapement;
    int weight;
    int italic;
    const char16_t* face;
};
PLATFORM_API PlatformFont* fontCreate(const PlatformFontSpec* spec);
PLATFORM_API void fontDelete(PlatformFont* font);

// Text state.
enum PlatformBackMode : int { backTransparent = 1, backOpaque = 2 };
PLATFORM_API PlatformColour dcSetTextColour(PlatformDc* dc, PlatformColour colour);
PLATFORM_API PlatformColour dcSetBackColour(PlatformDc* dc, PlatformColour colour);
PLATFORM_API int dcSetBackMode(PlatformDc* dc, int mode);

// Fills. rect right and bottom are exclusive.
PLATFORM_API int dcFillRect(PlatformDc* dc, const PlatformRect* rect, PlatformBrush* brush);
PLATFORM_API int dcFillColour(PlatformDc* dc, const PlatformRect* rect, PlatformColour colour);
// Every pixel of rect becomes itself OR-ed with colour (lightening a box).
PLATFORM_API int dcOrColour(PlatformDc* dc, const PlatformRect* rect, PlatformColour colour);

// Raster operations of the block copies.
enum PlatformRop : std::uint32_t {
    ropSourceCopy = 0x00CC0020,
    ropSourcePaint = 0x00EE0086, // destination OR source
    ropSourceAnd = 0x008800C6,
    ropSourceInvert = 0x00660046, // destination XOR source
    ropBlackness = 0x00000042,
    ropWhiteness = 0x00FF0062,
    ropPatternCopy = 0x00F00021, // the selected brush
};
PLATFORM_API int dcBitBlt(PlatformDc* destination, int x, int y, int width, int height,
                          PlatformDc* source, int sourceX, int sourceY, std::uint32_t rop);
enum PlatformStretchMode : int { stretchNearest = 3, stretchSmooth = 4 };
PLATFORM_API int dcSetStretchMode(PlatformDc* dc, int mode); // the previous mode
PLATFORM_API int dcStretchBlt(PlatformDc* destination, int x, int y, int width, int height,
                              PlatformDc* source, int sourceX, int sourceY, int sourceWidth,
                              int sourceHeight, std::uint32_t rop);
// Draws the part source of bitmap into destination (scaled when sizes differ), reading only
// that part: the way to show a window of a large picture.
PLATFORM_API int dcDrawBitmap(PlatformDc* dc, const PlatformRect* destination,
                              PlatformBitmap* bitmap, const PlatformRect* source);

// Shapes, with the selected pen for outlines and the selected brush for insides.
// Rectangle and ellipse cover left..right-1, top..bottom-1, as fills do.
PLATFORM_API int dcPolyline(PlatformDc* dc, const PlatformPoint* points, int count);
PLATFORM_API int dcPolygon(PlatformDc* dc, const PlatformPoint* points, int count);
PLATFORM_API int dcRectangle(PlatformDc* dc, int left, int top, int right, int bottom);
PLATFORM_API int dcEllipse(PlatformDc* dc, int left, int top, int right, int bottom);
PLATFORM_API int dcGetPixel(PlatformDc* dc, int x, int y, PlatformColour* colour);

// Text. length < 0: up to the terminator. The point is the top-left of the text cell
// (before rotation).
PLATFORM_API int dcTextOut(PlatformDc* dc, int x, int y, const char16_t* text, int length);
PLATFORM_API int dcMeasureText(PlatformDc* dc, const char16_t* text, int length,
                               PlatformSize* size);
enum PlatformTextFlags : unsigned {
    textLeft = 0x0000,
    textTop = 0x0000,
    textCenter = 0x0001,
    textRight = 0x0002,
    textVerticalCenter = 0x0004,
    textBottom = 0x0008,
    textWordBreak = 0x0010,
    textSingleLine = 0x0020,
    textNoClip = 0x0100,
    textCalculateRect = 0x0400, // only measures: rect's right and bottom become the text's
};
// Writes the text into rect with the flags; gives the text's height (0 on failure).
PLATFORM_API int dcDrawText(PlatformDc* dc, const char16_t* text, int length, PlatformRect* rect,
                            unsigned flags);

// Icons: a picture with transparency at 32 x 32 or 16 x 16.
PLATFORM_API PlatformIcon* iconLoadFile(const char16_t* path, int size);
PLATFORM_API PlatformIcon* iconCreateFromBitmap(PlatformBitmap* bitmap, PlatformColour transparent,
                                                int size);
PLATFORM_API void iconDelete(PlatformIcon* icon);
PLATFORM_API int iconGetSize(PlatformIcon* icon);
PLATFORM_API int dcDrawIcon(PlatformDc* dc, int x, int y, PlatformIcon* icon);
