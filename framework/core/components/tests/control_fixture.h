// A control instance with an application performer that answers one configuration key and
// records the notifications it gets, and the real loader.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kalmo.h"

namespace core_components_test {

// Builds a fresh control instance for a test, with an application performer and a loader that join
// their roles only when registerBoth or the test registers them. Requests go out through
// applicationTable, and answers come back through two plain functions, which is why their state
// lives in the shared variables notifications and probeAnswer that SetUp resets. Components made
// by load are remembered in loaded, so that TearDown can destroy them before the loader, the
// application performer and the instance.
struct Notification {
    Performer* component;
    KalmoWord word;
};

inline std::vector<Notification> notifications;
inline KalmoWord probeAnswer = 0;

inline int recordNotification(Performer*, Performer* component, KalmoWord word) {
    notifications.push_back({component, word});
    return 0;
}

// Strings are compared by content and case; a null or different key gives 0, the same as an unset
// probeAnswer.
inline KalmoWord answerConfig(Performer*, Performer*, const char* key) {
    return key && std::strcmp(key, "probeQuestion") == 0 ? probeAnswer : 0;
}

class ControlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(initConcurrency(), 0);
        ASSERT_EQ(initInteractionManagement(), 0);
    }

    void SetUp() override {
        notifications.clear();
        probeAnswer = 0;
        control = produceInteractionInstance("componentCtrlAndConf", 0);
        ASSERT_NE(control, nullptr);
        // Only the two callbacks are supplied here; the request entries that tests call, such as
        // load and start, are there once the performer has been generated with this table.
        applicationTable = {};
        applicationTable.componentNotification = recordNotification;
        applicationTable.applicationConfig = answerConfig;
        application =
            generateComponentCtrlAndConfPerformer(control, "AppMainComponentCtrlAndConfPerformer",
                                                  0, &applicationTable, nullptr, nullptr);
        ASSERT_NE(application, nullptr);
        loader = generateLoader(control);
        ASSERT_NE(loader, nullptr);
    }

    void TearDown() override {
        for (Performer* component : loaded) destroyComponent(component);
        deleteLoader(loader);
        deleteComponentCtrlAndConfPerformer(control, application);
        dumpInteractionInstance(control);
    }

    // Role 2 takes the loader and role 0 the application; role 1 is left to the load request.
    void registerBoth() {
        ASSERT_EQ(registerPerformer(control, 2, loader), 0);
        ASSERT_EQ(registerPerformer(control, 0, application), 0);
    }

    int load(const char* name, Performer** component, const ComponentConfigPair* pairs = nullptr,
             int count = 0, const char* directory = CORE_PLUGIN_DIR) {
        // A failed load leaves the handle as it was, so a handle that still equals its old value
        // is not recorded. Without this, a test's made-up pointer such as 0x10 would reach
        // destroyComponent in TearDown.
        Performer* before = component ? *component : nullptr;
        int result = applicationTable.load(application, name, directory, pairs, count, component);
        if (component && *component && *component != before) loaded.push_back(*component);
        return result;
    }

    // Valid only for a performer with a component table: the loader's data holds null there.
    static ComponentCtrlAndConfComponentTable* tableOf(Performer* component) {
        return static_cast<ComponentCtrlAndConfPerformerData*>(component->data)->component;
    }

    InteractionInstance* control = nullptr;
    ComponentCtrlAndConfApplicationTable applicationTable{};
    Performer* application = nullptr;
    Performer* loader = nullptr;
    std::vector<Performer*> loaded;
};

} // namespace core_components_test
