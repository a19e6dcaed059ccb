// Finding the decoder module: its directory, and retrying while it is missing.
#include <unistd.h>

#include <climits>
#include <filesystem>

#include "decoder_module.h"
#include "image_fixture.h"

namespace {

// Kalmo looks beside its own code; here that code is linked into the test program.
TEST(ImageModule, DefaultDirectoryIsThatOfKalmosCode) {
    char program[PATH_MAX] = {};
    ASSERT_GT(readlink("/proc/self/exe", program, sizeof program - 1), 0);
    EXPECT_EQ(std::filesystem::path(kalmo_image::decoderDirectory()),
              std::filesystem::path(program).parent_path());
}

TEST_F(ImageTest, MissingModuleGivesNullUntilItAppears) {
    QImage picture = patternPicture(4, 3);
    const std::string path = writePicture("map.png", picture, "PNG");
    // A library of that name without the decoder's entry is no decoder.
    const std::string impostor = pathOf("impostor");
    std::filesystem::create_directory(impostor);
    std::filesystem::create_symlink(std::string(ORVIK_PROGRAM_DIR) + "/libplatform.so",
                                    impostor + "/imgdecmp.so");
    kalmo_image::setDecoderDirectory(impostor);
    EXPECT_EQ(produceImage(nullptr, path.c_str()), nullptr);
    EXPECT_EQ(kalmo_image::decoderModule(), nullptr);

    const std::string folder = pathOf("program");
    std::filesystem::create_directory(folder);
    kalmo_image::setDecoderDirectory(folder);
    EXPECT_EQ(produceImage(nullptr, path.c_str()), nullptr);
    EXPECT_EQ(produceImage(nullptr, path.c_str()), nullptr);

    std::filesystem::create_symlink(std::string(ORVIK_PROGRAM_DIR) + "/imgdecmp.so",
                                    folder + "/imgdecmp.so");
    Image* image = produceImage(nullptr, path.c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(scalar(image->size.header, 0), 4);
    releaseImage(image);
}

} // namespace
