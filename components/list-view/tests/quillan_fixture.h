// Quillan.so and the real Database.so in the stand-in application, on a main window that
// forwards the list control's notifications as event 11, with a sharing user and a position
// source of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kalmo.h"
#include "orvik/records.h"
#include "platform/platform.h"
#include "position_source.h"
#include "standin.h"
#include "test_main_window.h"

namespace quillan_test {

using Menu = orvik::MenuDescription;
using DataSpec = orvik::DataSpecification;

// A second user of the Database: what the list shows can be checked against it.
class SharingUser {
public:
    explicit SharingUser(InteractionInstance* sharing);
    ~SharingUser();
    bool ok() const { return performer_ != nullptr; }
    // The query's items; -1 in status when the open failed.
    std::vector<KalmoWord> open(const std::string& query, KalmoWord* handle, int* status = nullptr);
    int close(KalmoWord handle);
    std::string name(KalmoWord item);
    // The texts of a list-data access (an array of wide texts ending with null), released.
    int textCount(KalmoWord item);
    int remove(KalmoWord item);

private:
    // The item's data through access, with the release it comes with; false when refused.
    bool access(KalmoWord item, void** data, void (**release)(void*));

    InteractionInstance* sharing_;
    DataTransportBySharingUserTable table_{};
    Performer* performer_ = nullptr;
};

// Item commands (event 14) copied while they last.
struct ItemCommandSeen {
    KalmoWord sender;
    KalmoWord item;
    KalmoWord command;
    int pointKind;
    int pointType;
    std::int64_t x;
    std::int64_t y;
};

class QuillanTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads, joins and starts Quillan as the shell does; with place false it gets no position
    // and size. The start's result.
    int startQuillan(bool place = true);
    // What the shell puts on entering the map mode.
    void enterMapMode();
    KalmoWord loadMap(const std::string& name);
    PlatformWindow* list() const { return windowGetChild(window->handle(), 20000); }
    std::vector<std::string> rows() const;
    int openRecords() const;
    // The query handle of the sharing instance's open record at index.
    KalmoWord openQuery(int index) const;
    void put(const char* key, KalmoWord value) { standIn->putConfig(quillan, key, value); }

    std::unique_ptr<orvik_standin::StandIn> standIn;
    std::unique_ptr<bars_test::TestMainWindow> window;
    std::unique_ptr<SharingUser> user;
    Performer* database = nullptr;
    Performer* quillan = nullptr;
    std::vector<ItemCommandSeen> itemCommands;
    std::string scratch;

private:
    static int onEvent(Performer* receiver, const Event* event);
    std::unique_ptr<orvik_standin::PositionSource> source_;
    EventDistributionReceiverTable receiverTable_{};
    Performer* receiver_ = nullptr;
    GeometryPointRecord position_{};
    GeometryPointRecord size_{};
};

extern const Menu listMenu;
extern const DataSpec mapsSpec;

} // namespace quillan_test
