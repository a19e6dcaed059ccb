// Threads producing their first pictures at the same moment.
#include <atomic>
#include <thread>

#include "decoder_module.h"
#include "image_fixture.h"

namespace {

// Six threads wait for each other, then each produces an image, half from a PNG and half from a
// JPEG, and notes which decoder module it sees. After the joins, all images must exist and all
// threads must have seen the same module.
TEST_F(ImageTest, ConcurrentFirstProductionsAllSucceed) {
    const std::string png = writePicture("map.png", patternPicture(40, 30), "PNG");
    const std::string jpeg = writePicture("map.jpg", patternPicture(40, 30), "JPG");
    constexpr int threadCount = 6;
    std::atomic<int> waiting{threadCount};
    Image* images[threadCount] = {};
    const kalmo_image::DecoderModule* seen[threadCount] = {};
    std::vector<std::thread> threads;
    for (int index = 0; index < threadCount; ++index) {
        // The index is copied because the loop goes on changing it; the rest is shared by
        // reference and outlives the threads, which are joined below. Each writes only its own
        // slots, so no lock is needed.
        threads.emplace_back([&, index] {
            waiting.fetch_sub(1);
            while (waiting.load() > 0) {
                std::this_thread::yield();
            }
            images[index] = produceImage(nullptr, (index % 2 == 0 ? png : jpeg).c_str());
            seen[index] = kalmo_image::decoderModule();
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int index = 0; index < threadCount; ++index) {
        ASSERT_NE(images[index], nullptr) << index;
        EXPECT_EQ(scalar(images[index]->size.header, 0), 40);
        EXPECT_EQ(seen[index], seen[0]) << "every thread ends with the one remembered module";
        releaseImage(images[index]);
    }
}

} // namespace
