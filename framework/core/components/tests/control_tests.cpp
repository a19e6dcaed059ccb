// The control interaction's requests to components and back, and the built-in interactions.
#include <string>
#include <vector>

#include "control_fixture.h"

namespace {

using core_components_test::ControlTest;
using core_components_test::notifications;
using core_components_test::probeAnswer;

// Drives the control interaction from both ends: requests go from the application's table to a
// CoreProbe component, and the component's questions and notifications come back to the fixture's
// callbacks. Role 0 is the application, role 1 the components and role 2 the loader, and tests
// leave out the application where its absence matters. CoreProbe makes its handlers visible
// through configuration values, which the tests read back. The last test stands apart from the
// fixture and compares the built-in interactions with a table of role limits.
class CoreControl : public ControlTest {};

TEST_F(CoreControl, OnlyTheLoadRequestFillsTheComponentRole) {
    registerBoth();
    Performer* component = nullptr;
    ASSERT_EQ(load("CoreProbe", &component), 0);
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(getNumberOfPerformers(control, 1), 1);
    EXPECT_EQ(getSomePerformer(control, 1), component);
    // Role 1 is restricted, so a direct registration is refused with -7 even for a component that
    // the load request has just placed there, and the count stays at 1.
    EXPECT_EQ(registerPerformer(control, 1, component), -7);
    EXPECT_EQ(getNumberOfPerformers(control, 1), 1);
}

TEST_F(CoreControl, SameNameTwiceGivesTwoConfiguredComponents) {
    registerBoth();
    // The first load passes all three pairs and the second only the leading two. The second
    // component therefore reads 0 for tavloScaleMax, which shows that the two do not share a
    // configuration although they come from the same library.
    const ComponentConfigPair pairs[] = {
        {"viewerHide", 1}, {"viewerVisibilityLevel", 1}, {"tavloScaleMax", 800000000}};
    Performer* first = nullptr;
    Performer* second = nullptr;
    ASSERT_EQ(load("CoreProbe", &first, pairs, 3), 0);
    ASSERT_EQ(load("CoreProbe", &second, pairs, 2), 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(getNumberOfPerformers(control, 1), 2);
    EXPECT_EQ(componentGetConfig(first, 0, "tavloScaleMax"), 800000000);
    EXPECT_EQ(componentGetConfig(second, 0, "tavloScaleMax"), 0);
    EXPECT_EQ(componentGetConfig(second, 0, "viewerVisibilityLevel"), 1);
}

TEST_F(CoreControl, StartUnloadAndRoleCount) {
    registerBoth();
    Performer* kept = nullptr;
    Performer* component = nullptr;
    ASSERT_EQ(load("CoreProbe", &kept), 0);
    ASSERT_EQ(load("CoreProbe", &component), 0);
    // Must be set before the start request, because the plug-in's start handler asks for it there
    // and then. The 77 travels from answerConfig to the handler, which stores it as startSaw.
    probeAnswer = 77;
    // The start handler asks the application through the same instance, on this thread,
    // while the start request holds the instance mutex.
    EXPECT_EQ(applicationTable.start(application, component), 0);
    EXPECT_EQ(componentGetConfig(component, 0, "startSaw"), 77);

    EXPECT_EQ(applicationTable.unload(application, component), 0);
    // The stop handler adds one to a missing value, 0 + 1 = 1, so unloading ran it exactly once.
    // The other component's count of 0 further down shows that the request reached only its
    // target.
    EXPECT_EQ(componentGetConfig(component, 0, "stopCount"), 1);
    EXPECT_EQ(getNumberOfPerformers(control, 1), 1);
    EXPECT_EQ(getSomePerformer(control, 1), kept);
    EXPECT_EQ(componentGetConfig(kept, 0, "stopCount"), 0);
    // Still a usable component: unloading neither destroys it nor its library.
    EXPECT_EQ(componentPutConfig(component, "after", 1), 1);
}

TEST_F(CoreControl, ApplicationConfigurationNeedsAnApplication) {
    // The application performer exists and can send the load request, but it does not yet fill
    // role 0, so the component has nobody to ask.
    ASSERT_EQ(registerPerformer(control, 2, loader), 0);
    Performer* component = nullptr;
    ASSERT_EQ(load("CoreProbe", &component), 0);
    probeAnswer = 5;
    // The second argument selects the source: 1 asks the registered application, 0 reads the
    // component's own values. The same call gives 0 now and 5 once role 0 is filled, while a key
    // in other case or a look into the component's own values still gives 0.
    EXPECT_EQ(componentGetConfig(component, 1, "probeQuestion"), 0);
    ASSERT_EQ(registerPerformer(control, 0, application), 0);
    EXPECT_EQ(componentGetConfig(component, 1, "probeQuestion"), 5);
    EXPECT_EQ(componentGetConfig(component, 1, "probequestion"), 0);
    EXPECT_EQ(componentGetConfig(component, 0, "probeQuestion"), 0);
}

TEST_F(CoreControl, RequestsReachTheComponentAndBack) {
    registerBoth();
    Performer* component = nullptr;
    ASSERT_EQ(load("CoreProbe", &component), 0);

    EXPECT_EQ(applicationTable.putConfig(application, component, "dovraStatus", 3), 0);
    EXPECT_EQ(componentGetConfig(component, 0, "dovraStatus"), 3);
    EXPECT_EQ(applicationTable.getConfig(application, component, "dovraStatus"), 3);
    // An absent key reads as 0, so a caller cannot tell it from a stored 0.
    EXPECT_EQ(applicationTable.getConfig(application, component, "absent"), 0);
    // CoreProbe installs only start and stop handlers, so these three requests show that a
    // component without handlers for them still answers 0.
    EXPECT_EQ(applicationTable.spare(application, component), 0);
    EXPECT_EQ(applicationTable.saveState(application, component), 0);
    EXPECT_EQ(applicationTable.restoreState(application, component), 0);

    // The callback has run by the time this returns, so the record can be examined without
    // waiting.
    EXPECT_EQ(tableOf(component)->notifyApplication(component, 41), 0);
    ASSERT_EQ(notifications.size(), 1u);
    EXPECT_EQ(notifications[0].component, component);
    EXPECT_EQ(notifications[0].word, 41);

    InteractionInstance* events = produceInteractionInstance("eventDistribution", 2);
    ASSERT_NE(events, nullptr);
    const int* roles = nullptr;
    int count = 0;
    // The request runs the component's own join, and the performer, roles and count come back
    // through it. CoreProbe accepts eventDistribution, which offers two roles.
    Performer* receiver = applicationTable.join(application, component, events, &roles, &count);
    ASSERT_NE(receiver, nullptr);
    EXPECT_EQ(count, 2);
    // Leaving comes before the instance is dumped, and the component must no longer remember the
    // performer afterwards.
    EXPECT_EQ(applicationTable.leave(application, component, receiver), 0);
    EXPECT_EQ(componentRecordOf(component)->eventDistributionPerformer, nullptr);
    dumpInteractionInstance(events);
}

TEST_F(CoreControl, NotificationWithoutApplicationIsZero) {
    ASSERT_EQ(registerPerformer(control, 2, loader), 0);
    Performer* component = nullptr;
    ASSERT_EQ(load("CoreProbe", &component), 0);
    // With role 0 empty the word is dropped: the result is 0 and recordNotification is not called.
    EXPECT_EQ(tableOf(component)->notifyApplication(component, 1), 0);
    EXPECT_TRUE(notifications.empty());
}

TEST_F(CoreControl, PerformerTablesAndDeletion) {
    EXPECT_NE(applicationTable.load, nullptr);
    EXPECT_NE(applicationTable.unload, nullptr);
    // Generating the performer in SetUp added the request entries without replacing the callbacks
    // already in the table.
    EXPECT_EQ(applicationTable.componentNotification, &core_components_test::recordNotification);
    EXPECT_EQ(applicationTable.applicationConfig, &core_components_test::answerConfig);
    // A component-side performer gets its calls towards the application filled in, while start
    // stays null until the component supplies a handler, as CoreProbe does in its join.
    ComponentCtrlAndConfComponentTable componentTable{};
    Performer* performer =
        generateComponentCtrlAndConfPerformer(control, "x", 9, nullptr, &componentTable, nullptr);
    ASSERT_NE(performer, nullptr);
    EXPECT_EQ(performer->context, 9);
    EXPECT_NE(componentTable.notifyApplication, nullptr);
    EXPECT_NE(componentTable.applicationConfig, nullptr);
    EXPECT_EQ(componentTable.start, nullptr);
    EXPECT_EQ(deleteComponentCtrlAndConfPerformer(control, performer), 0);
    // A null performer is reported as -5 and not ignored.
    EXPECT_EQ(deleteComponentCtrlAndConfPerformer(control, nullptr), -5);
}

} // namespace

namespace {

// One expected registry entry, with both vectors indexed by role. A maximum of -1 sets no limit,
// as for the components in role 1 of the control interaction; a restricted value of 1 marks a role
// that refuses direct registration.
struct BuiltinCase {
    const char* name;
    int roleCount;
    std::vector<int> maximum;
    std::vector<int> restricted;
};

TEST(CoreBuiltinInteractions, RegistryHoldsTheSevenWithTheirRoles) {
    // There is no fixture here to do this. When other suites have run in the same process these
    // calls are repeats, and they must still return 0.
    ASSERT_EQ(initConcurrency(), 0);
    ASSERT_EQ(initInteractionManagement(), 0);
    const BuiltinCase cases[] = {
        {"logging", 3, {1, 1, -1}, {0, 0, 0}},
        {"componentCtrlAndConf", 3, {1, -1, 1}, {0, 1, 0}},
        {"drawing", 2, {1, -1}, {0, 0}},
        {"eventDistribution", 3, {-1, -1, -1}, {0, 0, 0}},
        {"dataTransportBySharing", 3, {-1, 1, 1}, {0, 0, 0}},
        {"dataTransportByPassing", 3, {1, 1, 1}, {0, 0, 0}},
        {"persistence", 3, {1, -1, -1}, {0, 0, 0}},
    };
    for (const BuiltinCase& c : cases) {
        SCOPED_TRACE(c.name);
        InteractionInstance* instance = produceInteractionInstance(c.name, 2);
        ASSERT_NE(instance, nullptr);
        const Interaction* interaction = instance->interaction;
        EXPECT_STREQ(interaction->name, c.name);
        ASSERT_EQ(interaction->roleCount, c.roleCount);
        std::vector<int> maximum(interaction->maximumPerRole,
                                 interaction->maximumPerRole + c.roleCount);
        EXPECT_EQ(maximum, c.maximum);
        std::vector<int> restricted;
        // A null restrictedPerRole counts as no restricted role; other nonzero values are reduced
        // to 1 so that the vectors compare equal.
        for (int role = 0; role < c.roleCount; ++role)
            restricted.push_back(interaction->restrictedPerRole &&
                                 interaction->restrictedPerRole[role] != 0);
        EXPECT_EQ(restricted, c.restricted);
        EXPECT_EQ(instance->start, &startInstance);
        EXPECT_EQ(instance->stop, &stopInstance);
        EXPECT_EQ(instance->wait, &waitForInstanceTermination);
        EXPECT_EQ(dumpInteractionInstance(instance), 0);

        // Names are matched by case: "logging" becomes "Logging" and must not be found. The
        // arithmetic relies on the names starting with a small ASCII letter.
        std::string upper = c.name;
        upper[0] = static_cast<char>(upper[0] - 'a' + 'A');
        EXPECT_EQ(produceInteractionInstance(upper.c_str(), 2), nullptr);
    }
}

} // namespace
