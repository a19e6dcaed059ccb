// What the image tests share: a private scratch folder, pictures made on the spot, and
// reading a produced bitmap back.
#pragma once

#include <gtest/gtest.h>

#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

#include "kalmo/image.h"

class ImageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // A path in this test's scratch folder.
    std::string pathOf(const std::string& name) const;
    std::string writeFile(const std::string& name, const std::vector<unsigned char>& bytes) const;
    std::string writeText(const std::string& name, const std::string& text) const;
    // Saves the picture with Qt's writer in format ("PNG", "BMP", "JPG").
    std::string writePicture(const std::string& name, const QImage& picture, const char* format,
                             int quality = -1) const;
    static std::vector<unsigned char> readFile(const std::string& path);

    std::string scratch;
};

// A picture of w x h pixels whose colours change along both axes.
QImage patternPicture(int width, int height);

// A GIF of the given palette indices (row by row); transparentIndex -1 for none.
std::vector<unsigned char> makeGif(int width, int height, const std::vector<std::uint32_t>& palette,
                                   const std::vector<unsigned char>& indices, int transparentIndex);

// The image's bitmap as 0x00RRGGBB values (top byte checked to be 0xFF), row by row.
std::vector<std::uint32_t> bitmapPixels(const Image* image, bool* opaque);

std::int64_t scalar(const GeometryObject& object, int index);
