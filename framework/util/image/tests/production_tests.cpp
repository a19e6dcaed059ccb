// Kalmo's side of image production, against a stand-in decoder module that records what it
// is asked and what it is given back.
#include <dlfcn.h>

#include "decoder_module.h"
#include "fake_decoder.h"
#include "image_fixture.h"

namespace {

// Runs produceImage with the module from FAKE_DECODER_DIR, where short text files take the place
// of pictures and their words decide the outcome. SetUp chooses the directory, has decoderModule
// load the module, and then fetches the log that lives inside it. The tests call produceImage and
// releaseImage and compare the resulting record with the requests, contexts and bitmaps counted in
// that log.
class ImageProductionTest : public ImageTest {
protected:
    void SetUp() override {
        ImageTest::SetUp();
        kalmo_image::setDecoderDirectory(FAKE_DECODER_DIR);
        ASSERT_NE(kalmo_image::decoderModule(), nullptr);
        // RTLD_NOLOAD gives a handle only if the module is already loaded, so decoderModule has to
        // run first, and the log found here belongs to the very copy that produceImage uses.
        void* module = dlopen(FAKE_DECODER_DIR "/imgdecmp.so", RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(module, nullptr);
        auto entry = reinterpret_cast<FakeDecoderLogEntry>(dlsym(module, "fakeDecoderLog"));
        ASSERT_NE(entry, nullptr);
        log = entry();
        // This gives back only the reference taken by the dlopen above. The log pointer stays good
        // because decoderModule's own load keeps the module in memory.
        dlclose(module);
    }

    // Any non-null handle: the stand-in never looks inside a window.
    PlatformWindow* window = reinterpret_cast<PlatformWindow*>(&windowToken);
    // Only its address is used, so it does not matter that window, declared before it, is
    // initialised first.
    int windowToken = 0;
    FakeDecoderLog* log = nullptr;
};

TEST_F(ImageProductionTest, RecordHoldsSizeRectangleAndScale) {
    const std::string path = writeText("map.pic", "size 640 480");
    Image* image = produceImage(window, path.c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->bitmap, log->lastBitmapMade);

    EXPECT_EQ(image->size.header.kind, static_cast<std::uint32_t>(geometryKindSize));
    EXPECT_EQ(image->size.header.type->typeNumber, geometryTypeMap);
    EXPECT_EQ(scalar(image->size.header, 0), 640);
    EXPECT_EQ(scalar(image->size.header, 1), 480);

    EXPECT_EQ(image->pictureRectangle.header.kind,
              static_cast<std::uint32_t>(geometryKindRectangle));
    EXPECT_EQ(image->pictureRectangle.header.type->typeNumber, geometryTypeWorld);
    // The far corner is the last pixel, one less than each side: 640 x 480 ends at (639, 479).
    const std::int64_t corners[] = {0, 0, 639, 479};
    for (int index = 0; index < 4; ++index) {
        EXPECT_EQ(scalar(image->pictureRectangle.header, index), corners[index]) << index;
    }

    EXPECT_EQ(image->scaleFactor.header.kind, static_cast<std::uint32_t>(geometryKindSize));
    EXPECT_EQ(image->scaleFactor.header.type->typeNumber, geometryTypeFactor);
    EXPECT_EQ(scalar(image->scaleFactor.header, 0), 1);
    EXPECT_EQ(scalar(image->scaleFactor.header, 1), 1);
    releaseImage(image);
}

TEST_F(ImageProductionTest, RequestAsksForFullSizeAtTheDisplayDepth) {
    // Larger than one read buffer, so the data comes in several reads.
    const std::string path = writeText("map.pic", "size 3 2" + std::string(10000, ' '));
    Image* image = produceImage(window, path.c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(log->calls, 1);
    EXPECT_EQ(log->requestSize, sizeof(ImageDecodeRequest));
    EXPECT_EQ(log->bufferSize, 4096);
    // The file has 8 + 10000 = 10008 bytes, so at least one read can fill the 4096-byte buffer
    // completely.
    EXPECT_EQ(log->largestRead, 4096);
    EXPECT_EQ(log->bitsPerPixel, 32);
    EXPECT_EQ(log->scalePercent, 100);
    EXPECT_EQ(log->maxWidth, 10000);
    EXPECT_EQ(log->maxHeight, 10000);
    EXPECT_EQ(log->transparentColour, 0xFFFFFFFFu);
    EXPECT_EQ(log->renderRequested, 0);
    EXPECT_NE(log->dc, nullptr);
    releaseImage(image);
}

// Every device context taken is given back, whatever the outcome; a bitmap made for a failed
// production is deleted, and releasing an image deletes its bitmap exactly once.
TEST_F(ImageProductionTest, ContextsAndBitmapsAreGivenBackOnce) {
    // The counts show how far each production gets. A missing file ends before a context is taken,
    // a refused one before a bitmap is made, and the two with a bad size only after the bitmap
    // exists, so that bitmap has to be cleaned up.
    const struct {
        const char* name;
        const char* content; // null: no such file
        bool produced;
        int contexts;
        int bitmapsMade;
    } cases[] = {
        {"good", "size 5 4", true, 1, 1},
        {"refused", "not a picture", false, 1, 0},
        {"no size reported", "nosize", false, 1, 1},
        {"zero size", "size 0 4", false, 1, 1},
        {"missing file", nullptr, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        *log = FakeDecoderLog{};
        const std::string path =
            c.content != nullptr ? writeText("map.pic", c.content) : pathOf("gone.pic");
        Image* image = produceImage(window, path.c_str());
        EXPECT_EQ(image != nullptr, c.produced);
        EXPECT_EQ(log->contextsTaken, c.contexts);
        EXPECT_EQ(log->contextsReleased, c.contexts);
        EXPECT_EQ(log->bitmapsMade, c.bitmapsMade);
        if (image != nullptr) {
            // Kept aside because the record must not be read after releaseImage.
            void* bitmap = image->bitmap;
            EXPECT_EQ(log->bitmapsDeleted, 0);
            releaseImage(image);
            EXPECT_EQ(log->lastBitmapDeleted, bitmap);
        }
        // Covers both ways out: a failed production has deleted its bitmap by itself, and a good
        // one had it deleted by the release just above, since the count was still 0 before.
        EXPECT_EQ(log->bitmapsDeleted, c.bitmapsMade);
    }
}

TEST_F(ImageProductionTest, NullWindowTakesNoContext) {
    const std::string path = writeText("map.pic", "size 2 2");
    Image* image = produceImage(nullptr, path.c_str());
    ASSERT_NE(image, nullptr);
    // Production works without a window: the decoder is then handed a null context and there is
    // none to release.
    EXPECT_EQ(log->contextsTaken, 0);
    EXPECT_EQ(log->dc, nullptr);
    releaseImage(image);
}

TEST_F(ImageProductionTest, ReleasingNullDoesNothing) {
    releaseImage(nullptr);
    EXPECT_EQ(log->bitmapsDeleted, 0);
}

} // namespace
