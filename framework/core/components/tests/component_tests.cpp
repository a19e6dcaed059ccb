// A component's record, its configuration keys, private data and refused creation or destruction.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "control_fixture.h"

namespace {

using core_components_test::ControlTest;

// The name is copied into a string, so a record stays readable whatever happens to the callback's
// pointer. The performer is only borrowed and may be gone by the time a test looks at it.
struct JoinCall {
    std::string interaction;
    Performer* performer;
};

// The callbacks are plain functions without a context argument, so their answers and records live
// in globals that SetUp resets for each test.
std::vector<JoinCall> joinCalls;
int joinAnswer = 0;
int destroyAnswer = 0;
int destroyCalls = 0;

// The call is recorded before the answer is given, so a refused join is counted as well.
int recordJoin(const char* interactionName, Performer* performer) {
    joinCalls.push_back({interactionName, performer});
    return joinAnswer;
}

int answerDestroy(Performer*) {
    ++destroyCalls;
    return destroyAnswer;
}

class CoreComponent : public ControlTest {
protected:
    // The callbacks' state is reset so that no test inherits a refusal or a call count from the
    // one before.
    void SetUp() override {
        ControlTest::SetUp();
        joinCalls.clear();
        joinAnswer = 0;
        destroyAnswer = 0;
        destroyCalls = 0;
    }
};

TEST_F(CoreComponent, RecordAndControlTableDefaults) {
    Performer* component = createComponent(control, recordJoin, answerDestroy);
    ASSERT_NE(component, nullptr);
    // Creating a component already runs its join callback once, with the control interaction's
    // name and the new component itself as the performer.
    ASSERT_EQ(joinCalls.size(), 1u);
    EXPECT_EQ(joinCalls[0].interaction, "componentCtrlAndConf");
    EXPECT_EQ(joinCalls[0].performer, component);

    EXPECT_STREQ(component->name, "Component");
    EXPECT_EQ(component->instance, control);
    ComponentRecord* record = componentRecordOf(component);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->join, &recordJoin);
    EXPECT_EQ(record->destroy, &answerDestroy);
    EXPECT_NE(record->configuration, nullptr);
    // The six remembered performers start out null; joinDefault sets the matching one when the
    // component joins an interaction.
    for (Performer* remembered :
         {record->loggingPerformer, record->eventDistributionPerformer, record->drawingPerformer,
          record->sharingPerformer, record->passingPerformer, record->persistencePerformer})
        EXPECT_EQ(remembered, nullptr);
    EXPECT_EQ(record->privateData, 0);

    auto* data = static_cast<ComponentCtrlAndConfPerformerData*>(component->data);
    EXPECT_EQ(data->application, nullptr);
    EXPECT_EQ(data->loader, nullptr);
    ComponentCtrlAndConfComponentTable* table = data->component;
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->start(component), 0);
    EXPECT_EQ(table->stop(component), 0);
    EXPECT_EQ(table->spare(component), 0);
    // The default state entries answer the component's own handle as a word, not a status.
    EXPECT_EQ(table->saveState(component), reinterpret_cast<KalmoWord>(component));
    EXPECT_EQ(table->restoreState(component), reinterpret_cast<KalmoWord>(component));

    int point[2] = {3, 4};
    // The key viewerHide appears twice, first with 1 and then with 0. Pairs are applied in order
    // and the later one wins, so the lookup below gives 0.
    const ComponentConfigPair pairs[] = {{"viewerHide", 1},
                                         {"viewerPosition", reinterpret_cast<KalmoWord>(point)},
                                         {"viewerHide", 0}};
    EXPECT_EQ(table->configure(component, pairs, 3), 0);
    EXPECT_EQ(table->getConfig(component, "viewerHide"), 0);
    EXPECT_EQ(table->getConfig(component, "viewerPosition"), reinterpret_cast<KalmoWord>(point));
    // Written through the table and read back through the public function, which shows that both
    // reach the same store. An answer of 1 means the value was stored.
    EXPECT_EQ(table->putConfig(component, "dovraStatus", 9), 1);
    EXPECT_EQ(componentGetConfig(component, 0, "dovraStatus"), 9);

    EXPECT_EQ(destroyComponent(component), 0);
    EXPECT_EQ(destroyCalls, 1);
}

struct KeyCase {
    const char* asked;
    KalmoWord expected;
};

TEST_F(CoreComponent, ConfigurationKeysAreWholeAndCaseSensitive) {
    Performer* component = createComponent(control, nullptr, nullptr);
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(componentGetConfig(component, 0, "tavloScaleMin"), 0);
    ASSERT_EQ(componentPutConfig(component, "tavloScaleMin", 5), 1);
    // The second put replaces 5 with 6 instead of adding another entry, which the first case below
    // relies on.
    ASSERT_EQ(componentPutConfig(component, "tavloScaleMin", 6), 1);
    ASSERT_EQ(componentPutConfig(component, "tavloScaleMax", 800000000), 1);

    // The near misses differ from the stored key by case, by a shorter or longer name, or by a
    // trailing space. Each must give 0, the answer for an unknown key, while tavloScaleMax shows
    // that a long common beginning does not confuse two keys.
    const KeyCase cases[] = {
        {"tavloScaleMin", 6},
        {"tavloscalemin", 0},
        {"TavloScaleMin", 0},
        {"tavloScale", 0},
        {"tavloScaleMinX", 0},
        {"tavloScaleMin ", 0},
        {"", 0},
        {"tavloScaleMax", 800000000},
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(componentGetConfig(component, 0, c.asked), c.expected) << '"' << c.asked << '"';
    EXPECT_EQ(componentGetConfig(component, 0, nullptr), 0);
    EXPECT_EQ(destroyComponent(component), 0);
}

TEST_F(CoreComponent, StoreKeepsItsOwnCopyOfKeysAndTheCallersValues) {
    Performer* component = createComponent(control, nullptr, nullptr);
    ASSERT_NE(component, nullptr);
    char* key = static_cast<char*>(std::malloc(16));
    std::strcpy(key, "dovraMenu");
    char menu[] = "menu";
    ASSERT_EQ(componentPutConfig(component, key, reinterpret_cast<KalmoWord>(menu)), 1);
    // The caller's buffer is changed before it is freed. A store that kept the pointer would now
    // hold the key dovraXxxx, and the two lookups below would come out the other way round.
    std::strcpy(key, "dovraXxxx");
    std::free(key);
    EXPECT_EQ(componentGetConfig(component, 0, "dovraMenu"), reinterpret_cast<KalmoWord>(menu));
    EXPECT_EQ(componentGetConfig(component, 0, "dovraXxxx"), 0);
    EXPECT_EQ(destroyComponent(component), 0);
    // The value is the caller's: destroying the component left it alone.
    EXPECT_STREQ(menu, "menu");
}

TEST_F(CoreComponent, RefusedCreationJoinGivesNoComponent) {
    joinAnswer = -8;
    EXPECT_EQ(createComponent(control, recordJoin, answerDestroy), nullptr);
    EXPECT_EQ(joinCalls.size(), 1u);
    // The destroy callback runs although the caller never received a component, so whatever the
    // join callback set up can be released.
    EXPECT_EQ(destroyCalls, 1);
    // Even a destroy callback that refuses cannot keep a handle nobody holds alive (the leak
    // checker sees to the rest).
    destroyAnswer = -8;
    EXPECT_EQ(createComponent(control, recordJoin, answerDestroy), nullptr);
    // The counter is not reset between the two attempts, so 2 means one destroy call for each of
    // them.
    EXPECT_EQ(destroyCalls, 2);
}

TEST_F(CoreComponent, RefusedDestructionLeavesComponentUsable) {
    destroyAnswer = -8;
    Performer* component = createComponent(control, recordJoin, answerDestroy);
    ASSERT_NE(component, nullptr);
    ASSERT_EQ(componentPutConfig(component, "k", 1), 1);
    // The callback's refusal comes back unchanged, and the component keeps its configuration: k
    // still reads 1 and can then be set to 2.
    EXPECT_EQ(destroyComponent(component), -8);
    EXPECT_EQ(componentGetConfig(component, 0, "k"), 1);
    EXPECT_EQ(componentPutConfig(component, "k", 2), 1);
    EXPECT_EQ(componentGetConfig(component, 0, "k"), 2);
    // The callback must agree now, or the component would outlive the test.
    destroyAnswer = 0;
    EXPECT_EQ(destroyComponent(component), 0);
    // Both attempts asked the callback: the refused one and the one that succeeded.
    EXPECT_EQ(destroyCalls, 2);
}

TEST_F(CoreComponent, PrivateDataAndNullHandles) {
    Performer* component = createComponent(control, nullptr, nullptr);
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(componentGetPrivateData(component), 0);
    componentSetPrivateData(component, 1234);
    EXPECT_EQ(componentGetPrivateData(component), 1234);
    EXPECT_EQ(destroyComponent(component), 0);

    // With a null component, a put answers 0 where success would be 1, and lookups answer 0 or
    // null. Only destruction reports an error code.
    EXPECT_EQ(componentPutConfig(nullptr, "k", 1), 0);
    EXPECT_EQ(componentGetConfig(nullptr, 0, "k"), 0);
    EXPECT_EQ(componentGetConfig(nullptr, 1, "k"), 0);
    EXPECT_EQ(componentGetLoggingPerformer(nullptr), nullptr);
    EXPECT_EQ(destroyComponent(nullptr), -5);
}

} // namespace
