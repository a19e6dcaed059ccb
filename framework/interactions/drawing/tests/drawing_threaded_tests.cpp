// Redraw requests come from worker threads while the host draws on its own thread.
#include <atomic>
#include <thread>

#include "drawing_fixture.h"

namespace drawing_test {
namespace {

// Lets four worker threads send redraw requests while the test's thread keeps drawing, and checks
// that no call is lost. Atomic counters stand in for the journal, because the redraw handler runs
// on several threads at once.
std::atomic<int> drawsSeen{0};
int countDraw(Performer*, const GeometryObject*) {
    drawsSeen.fetch_add(1);
    return 0;
}
std::atomic<int> redrawsSeen{0};
int countRedraw(Performer*, const GeometryObject*) {
    redrawsSeen.fetch_add(1);
    return 0;
}

TEST_F(DrawingTest, RedrawRequestsFromManyThreadsWhileTheHostDraws) {
    constexpr int threads = 4;
    constexpr int requests = 200;
    Performer* drawersMade[threads];
    for (Performer*& drawer : drawersMade) {
        drawer = addDrawer("worker");
        drawerTable(drawer)->drawHandler = countDraw;
        ASSERT_EQ(drawerTable(drawer)->setLevel(drawer, 1), 0);
    }
    hostTable.redrawRequestHandler = countRedraw;
    // The counters are globals that outlive a test, so they start from zero here.
    drawsSeen = 0;
    redrawsSeen = 0;
    std::vector<std::thread> workers;
    for (Performer* drawer : drawersMade) {
        workers.emplace_back([drawer] {
            for (int i = 0; i < requests; ++i)
                static_cast<DrawingPerformerData*>(drawer->data)
                    ->drawer->redrawRequest(drawer, nullptr);
        });
    }
    for (int i = 0; i < requests; ++i) ASSERT_EQ(draw(nullptr), 0);
    // The totals are final only after the joins.
    for (std::thread& worker : workers) worker.join();
    // Four workers with 200 requests each give 800; 200 draws that reach four drawers give 800 as
    // well.
    EXPECT_EQ(redrawsSeen.load(), threads * requests);
    EXPECT_EQ(drawsSeen.load(), threads * requests);
}

} // namespace
} // namespace drawing_test
