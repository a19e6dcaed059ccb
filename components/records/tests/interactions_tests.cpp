// A plug-in's binding table as createComponent's join and destroy callbacks walk it.
#include <gtest/gtest.h>

#include <string>

#include "kalmo.h"
#include "orvik/interactions.h"

namespace {

// Exercises the binding templates with hand-built performers: a small constexpr table is joined
// and queried through the two callbacks, and the tests then read the answers and the pointers left
// in the role tables. The counter here is shared by all join cases, so it has to be cleared before
// each join. The passing and persistence binds are instantiated directly, because the table has no
// passing row and its persistence row holds a bind that refuses. The last group leaves the table
// aside and checks which events componentForEvent accepts.
int bindCalls = 0;

// joinByTable answers only kalmoOk or kalmoNotHandled by itself, so kalmoFailed from a join of
// this row has to be this bind's own answer.
int refusingBind(Performer&) {
    ++bindCalls;
    return kalmoFailed;
}

// The stubs from here on are compared by address and not called; their return values differ, which
// keeps the bodies distinct.
int started(Performer*) { return 11; }
int putConfigured(Performer*, const char*, KalmoWord) { return 12; }
// Put into the component table before the join, to show that a null entry leaves it standing.
int defaultStop(Performer*) { return 21; }
KalmoWord defaultGetConfig(Performer*, const char*) { return 22; }
int received(Performer*, const Event*) { return 31; }
int drawn(Performer*, const GeometryObject*) { return 41; }

int opened(Performer*, const char*, KalmoWord*) { return 51; }
int closed(Performer*, KalmoWord) { return 52; }
int controlled(Performer*, KalmoWord, const char*) { return 53; }
int controlRead(Performer*, KalmoWord, char**) { return 54; }
int statusRead(Performer*, KalmoWord, KalmoWord*) { return 55; }
int piped(Performer*, KalmoWord, const void*, int) { return 56; }
int broadcastHeard(Performer*) { return 57; }
int saved(Performer*, char**) { return 61; }
int restored(Performer*, const char*) { return 62; }

// A named array, since a string literal cannot be the argument of bindPersistence's reference
// template parameter.
const char sectionName[] = "probePersistence";

// The null pipe makes bindPassing skip the sink. The broadcast handler does not select a role:
// open decides for the source and pipe for the sink.
constexpr orvik::PassingHandlers sourceOnly{&opened,     &closed, &controlled,    &controlRead,
                                            &statusRead, nullptr, &broadcastHeard};
constexpr orvik::PassingHandlers sinkOnly{nullptr, nullptr, nullptr,        nullptr,
                                          nullptr, &piped,  &broadcastHeard};

// The two nulls, stop and getConfig, are the entries whose earlier values must survive
// bindControl.
constexpr orvik::ControlEntries entries{&started, nullptr, &putConfigured, nullptr};

constexpr orvik::InteractionBinding bindings[] = {
    {"componentCtrlAndConf", &orvik::bindControl<entries>},
    {"logging", nullptr},
    {"eventDistribution", &orvik::bindEventHandler<&received>},
    {"drawing", &orvik::bindDrawHandler<&drawn>},
    {"persistence", &refusingBind},
};

constexpr auto join = &orvik::joinByTable<bindings>;
constexpr auto allowDestruction = &orvik::allowDestructionByTable<bindings>;

// A performer in an instance of the named interaction.
struct PerformerIn {
    // Wires performer to instance to interaction, the chain allowDestructionByTable follows to the
    // name. The pointers lead to this object's own members, so a copy would still point into the
    // original. The data is borrowed and must outlive the performer's use.
    explicit PerformerIn(const char* name, void* data = nullptr) {
        interaction.name = name;
        instance.interaction = &interaction;
        performer.instance = &instance;
        performer.data = data;
    }
    Interaction interaction{};
    InteractionInstance instance{};
    Performer performer{};
};

struct JoinCase {
    const char* name;
    const char* interaction;
    bool withPerformer;
    int expected;
    // Only the persistence row's bind counts its calls, so other rows expect 0 even when they
    // join.
    int expectedBindCalls;
};

class BindingTableJoin : public ::testing::TestWithParam<JoinCase> {};

TEST_P(BindingTableJoin, answersWithTheRowsBindOrNotHandled) {
    const JoinCase& c = GetParam();
    bindCalls = 0;
    PerformerIn in(c.interaction);
    // The join goes by the name passed as argument, not by the one in the performer's instance;
    // both are the same here.
    EXPECT_EQ(join(c.interaction, c.withPerformer ? &in.performer : nullptr), c.expected);
    EXPECT_EQ(bindCalls, c.expectedBindCalls);
}

// "draw" finds nothing although "drawing" is in the table, because strcmp compares whole names.
// With a null performer the "persistence" row is found, but the answer comes before its bind is
// reached, hence 0 calls. GoogleTest needs the case names to be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    Interactions, BindingTableJoin,
    ::testing::Values(JoinCase{"bindsAnswerPassedOn", "persistence", true, kalmoFailed, 1},
                      JoinCase{"rowWithoutBind", "logging", true, kalmoOk, 0},
                      JoinCase{"nameNotInTable", "dataTransportBySharing", true, kalmoNotHandled,
                               0},
                      JoinCase{"prefixOfAName", "draw", true, kalmoNotHandled, 0},
                      JoinCase{"nullName", nullptr, true, kalmoNotHandled, 0},
                      JoinCase{"nullPerformer", "persistence", false, kalmoNotHandled, 0}),
    [](const ::testing::TestParamInfo<JoinCase>& info) { return std::string(info.param.name); });

TEST(BindingTableDestruction, allowsOnlyComponentsOfTheTablesInteractions) {
    PerformerIn control("componentCtrlAndConf");
    PerformerIn sharing("dataTransportBySharing");
    // Has an interaction whose name is null, which bindingFor turns into no row.
    PerformerIn unnamed(nullptr);
    // Has no instance at all, so the check must stop before it reads the interaction.
    Performer detached{};
    EXPECT_EQ(allowDestruction(&control.performer), kalmoOk);
    EXPECT_EQ(allowDestruction(&sharing.performer), kalmoNotHandled);
    EXPECT_EQ(allowDestruction(&unnamed.performer), kalmoNotHandled);
    EXPECT_EQ(allowDestruction(&detached), kalmoNotHandled);
    EXPECT_EQ(allowDestruction(nullptr), kalmoNotHandled);
}

TEST(BindingTableControl, replacesTheGivenEntriesAndKeepsTheDefaults) {
    ComponentCtrlAndConfComponentTable table{};
    table.stop = &defaultStop;
    table.getConfig = &defaultGetConfig;
    // The second field is the component table that bindControl writes into.
    ComponentCtrlAndConfPerformerData data{nullptr, &table, nullptr};
    PerformerIn in("componentCtrlAndConf", &data);
    ASSERT_EQ(join("componentCtrlAndConf", &in.performer), kalmoOk);
    EXPECT_EQ(table.start, &started);
    EXPECT_EQ(table.putConfig, &putConfigured);
    EXPECT_EQ(table.stop, &defaultStop);
    EXPECT_EQ(table.getConfig, &defaultGetConfig);
}

// Covers both ways the table can be absent: data without a component pointer, and no data. The row
// is found in each case, so the answer is the bind's kalmoFailed and not kalmoNotHandled.
TEST(BindingTableControl, failsWithoutAComponentTable) {
    ComponentCtrlAndConfPerformerData data{};
    PerformerIn withoutTable("componentCtrlAndConf", &data);
    PerformerIn withoutData("componentCtrlAndConf");
    EXPECT_EQ(join("componentCtrlAndConf", &withoutTable.performer), kalmoFailed);
    EXPECT_EQ(join("componentCtrlAndConf", &withoutData.performer), kalmoFailed);
}

TEST(BindingTableHandlers, writeTheHandlerIntoTheRolePlayed) {
    EventDistributionReceiverTable receiver{};
    EventDistributionPerformerData events{nullptr, &receiver};
    // The bind casts the untyped data pointer to the struct of its interaction without a check, so
    // the name and the data type must be paired correctly here.
    PerformerIn eventPerformer("eventDistribution", &events);
    DrawingDrawerTable drawer{};
    DrawingPerformerData drawing{nullptr, &drawer};
    PerformerIn drawingPerformer("drawing", &drawing);
    ASSERT_EQ(join("eventDistribution", &eventPerformer.performer), kalmoOk);
    ASSERT_EQ(join("drawing", &drawingPerformer.performer), kalmoOk);
    EXPECT_EQ(receiver.eventHandler, &received);
    EXPECT_EQ(drawer.drawHandler, &drawn);
}

// Unlike bindControl, these binds answer kalmoOk when there is nowhere to write: once for data
// with a null receiver, once for null data.
TEST(BindingTableHandlers, joinWithNothingToWriteWhenTheRoleIsNotPlayed) {
    EventDistributionPerformerData senderOnly{};
    PerformerIn eventPerformer("eventDistribution", &senderOnly);
    PerformerIn drawingPerformer("drawing");
    EXPECT_EQ(join("eventDistribution", &eventPerformer.performer), kalmoOk);
    EXPECT_EQ(join("drawing", &drawingPerformer.performer), kalmoOk);
}

TEST(BindingTablePassing, writesOnlyTheRolesItHasHandlersFor) {
    DataTransportByPassingSourceTable source{};
    DataTransportByPassingSinkTable sink{};
    // Both roles are present, so only the null handlers can keep a role from being written.
    DataTransportByPassingPerformerData data{&sink, &source, nullptr};
    PerformerIn in("dataTransportByPassing", &data);

    ASSERT_EQ(orvik::bindPassing<sourceOnly>(in.performer), kalmoOk);
    EXPECT_EQ(source.openHandler, &opened);
    EXPECT_EQ(source.closeHandler, &closed);
    EXPECT_EQ(source.controlHandler, &controlled);
    EXPECT_EQ(source.getControlHandler, &controlRead);
    EXPECT_EQ(source.getStatusHandler, &statusRead);
    EXPECT_EQ(source.broadcastHandler, &broadcastHeard);
    EXPECT_EQ(sink.pipeHandler, nullptr);
    EXPECT_EQ(sink.broadcastHandler, nullptr);

    // Clears what the first bind wrote, so that the null checks below speak for the second bind
    // alone. The sink was left untouched and needs no clearing.
    source = {};
    ASSERT_EQ(orvik::bindPassing<sinkOnly>(in.performer), kalmoOk);
    EXPECT_EQ(sink.pipeHandler, &piped);
    EXPECT_EQ(sink.broadcastHandler, &broadcastHeard);
    EXPECT_EQ(source.openHandler, nullptr);
    EXPECT_EQ(source.broadcastHandler, nullptr);
}

TEST(BindingTablePersistence, namesThePerformerAfterTheSectionAndWritesTheParticipant) {
    PersistenceParticipantTable participant{};
    PersistencePerformerData data{};
    data.participant = &participant;
    PerformerIn in("persistence", &data);
    // The extra parentheses keep the macro from splitting its argument at the template's commas.
    ASSERT_EQ((orvik::bindPersistence<sectionName, &saved, &restored>(in.performer)), kalmoOk);
    EXPECT_STREQ(in.performer.name, "probePersistence");
    EXPECT_EQ(participant.saveHandler, &saved);
    EXPECT_EQ(participant.restoreHandler, &restored);
}

// An event of this system reaches the handler's component unless the component sent it itself.
struct EventCase {
    const char* name;
    bool withEvent;
    KalmoWord eventClass;
    KalmoWord code;
    bool fromTheComponent;
    bool ownsReceiver;
    bool reachesTheComponent;
};

class ComponentForEvent : public ::testing::TestWithParam<EventCase> {};

TEST_P(ComponentForEvent, givesTheComponentOnlyForItsCodeFromAnotherSender) {
    const EventCase& c = GetParam();
    Performer component{};
    Performer other{};
    Performer receiver{};
    // The context word holds the owning component's address; left at zero, componentGetComponent
    // is expected to find none.
    if (c.ownsReceiver) receiver.context = reinterpret_cast<KalmoWord>(&component);
    const Event event{reinterpret_cast<KalmoWord>(c.fromTheComponent ? &component : &other),
                      c.eventClass, c.code, 0};
    // Asks for code 13, so a case carrying 14 must come back null.
    Performer* found = orvik::componentForEvent(&receiver, c.withEvent ? &event : nullptr, 13);
    EXPECT_EQ(found, c.reachesTheComponent ? &component : nullptr);
}

// Each rejected case differs from the first in exactly one field, so each one tests a single
// condition of componentForEvent.
INSTANTIATE_TEST_SUITE_P(
    Events, ComponentForEvent,
    ::testing::Values(EventCase{"fromAnotherSender", true, eventClassOrvik, 13, false, true, true},
                      EventCase{"sentByItself", true, eventClassOrvik, 13, true, true, false},
                      EventCase{"anotherCode", true, eventClassOrvik, 14, false, true, false},
                      EventCase{"anotherClass", true, eventClassOrvik + 1, 13, false, true, false},
                      EventCase{"noEvent", false, eventClassOrvik, 13, false, true, false},
                      EventCase{"receiverOfNoComponent", true, eventClassOrvik, 13, false, false,
                                false}),
    [](const ::testing::TestParamInfo<EventCase>& info) { return std::string(info.param.name); });

} // namespace
