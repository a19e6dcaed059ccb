// The harness's virtual display itself: it keeps taking clients while the harness polls it
// with short-lived xdotool calls, as every end-to-end test does.
#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "e2e_support.h"

namespace {

TEST(VirtualDisplay, TakesEveryClientWhilePolledEveryFiftyMilliseconds) {
    for (const char* tool : {"Xvfb", "xdotool", "xdpyinfo"}) {
        if (!e2e::toolAvailable(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    e2e::Display display;
    ASSERT_FALSE(display.name().empty()) << "no virtual display";
    std::atomic<bool> done{false};
    // The harness's own rhythm: a client that connects, asks, and leaves, every 50 ms.
    std::thread poller([&] {
        while (!done) {
            display.xdotool("getdisplaygeometry");
            e2e::waitUntil([&] { return done.load(); }, 50);
        }
    });
    // Clients of a real session overlap: four at a time make the moments the server has none
    // left, and so every reset, meet a client in its handshake far more often.
    const std::string connect = "DISPLAY=" + display.name() + " xdpyinfo >/dev/null 2>&1";
    std::atomic<int> connected{0};
    std::vector<std::thread> clients;
    for (int k = 0; k < 4; ++k) {
        clients.emplace_back([&] {
            for (int i = 0; i < 50; ++i) connected += std::system(connect.c_str()) == 0 ? 1 : 0;
        });
    }
    for (std::thread& client : clients) client.join();
    done = true;
    poller.join();
    EXPECT_EQ(connected, 200);
}

} // namespace
