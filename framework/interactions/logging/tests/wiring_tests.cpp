// Drawing, events and logging as the shell wires them at start-up: instances produced by
// name, a component joined with the roles it offers, the shell's own performers beside it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kalmo.h"

namespace {

// Runs drawing, event and logging instances produced by name, with a plug-in component joined to
// them and a hand-made performer standing for the shell. WiringTest builds the control instance
// and the component before a test, and its helpers stack one cleanup for each thing made, to be
// undone last to first. The handlers are plain functions without captured state, so they report
// through this shared journal. SetUp empties it, and the drawing and event tests compare its whole
// content, so the order of calls counts as well as their text.
std::vector<std::string> journal;

// Finds the component through the performer it was called with, so the journal entry "view draws
// as Component" also proves that the drawing performer leads back to its component.
int drawTheView(Performer* performer, const GeometryObject*) {
    journal.push_back(std::string("view draws as ") + componentGetComponent(performer)->name);
    return 0;
}
int viewHearsEvent(Performer*, const Event* event) {
    journal.push_back("view hears " + std::to_string(event->code));
    return 0;
}
int shellHearsEvent(Performer*, const Event* event) {
    journal.push_back("shell hears " + std::to_string(event->code));
    return 0;
}
int shellRedraws(Performer*, const GeometryObject*) {
    journal.push_back("shell redraws");
    return 0;
}

// A plug-in's join callback: it takes part in drawing, events and logging only.
int joinView(const char* interaction, Performer* performer) {
    const std::string name = interaction;
    // These two interactions are accepted with 0 and no handler is installed; the logging test
    // relies on this when it joins.
    if (name == "componentCtrlAndConf" || name == "logging") return 0;
    if (name == "drawing") {
        // The handler goes into the drawer table that the performer's data already points to, so
        // the performer must have its tables before this callback runs.
        static_cast<DrawingPerformerData*>(performer->data)->drawer->drawHandler = drawTheView;
        return 0;
    }
    if (name == "eventDistribution") {
        static_cast<EventDistributionPerformerData*>(performer->data)->receiver->eventHandler =
            viewHearsEvent;
        return 0;
    }
    // Any other interaction name is answered as not handled, so a new wiring test for another
    // interaction needs a branch above.
    return kalmoNotHandled;
}
int allowDestroy(Performer*) { return 0; }

// Base fixture for the three suites. GoogleTest makes a new fixture object for each test, so the
// cleanup list starts empty and no instance or component is carried over in its members.
class WiringTest : public ::testing::Test {
protected:
    // Runs once per suite, and three suites inherit it, so a run of the whole program calls both
    // initialisers three times in one process. They therefore have to answer 0 on repeated calls
    // too.
    static void SetUpTestSuite() {
        ASSERT_EQ(initConcurrency(), 0);
        ASSERT_EQ(initInteractionManagement(), 0);
    }

    void SetUp() override {
        journal.clear();
        InteractionInstance* control = produceInteractionInstance("componentCtrlAndConf", 0);
        ASSERT_NE(control, nullptr);
        // The cleanup is stacked as soon as the instance exists. If a later assertion in SetUp
        // fails, GoogleTest skips the test body but still runs TearDown, which then undoes just
        // what was made.
        atEnd([control] { EXPECT_EQ(dumpInteractionInstance(control), 0); });
        component = createComponent(control, joinView, allowDestroy);
        ASSERT_NE(component, nullptr);
        atEnd([this] { EXPECT_EQ(destroyComponent(component), 0); });
    }

    // Undone in reverse order of making, so everything leaves before what it lives in.
    void TearDown() override {
        // A failed EXPECT inside a cleanup is recorded without ending the loop, so the remaining
        // cleanups still run.
        for (auto undo = cleanups.rbegin(); undo != cleanups.rend(); ++undo) (*undo)();
    }
    // Cleanups run after the test body has returned, so they must capture its locals by value; a
    // reference to one would dangle by then.
    void atEnd(std::function<void()> undo) { cleanups.push_back(std::move(undo)); }

    // A failed production returns null and stacks no cleanup, so callers have to check the result
    // before using it.
    InteractionInstance* produce(const char* name, KalmoWord argument) {
        InteractionInstance* instance = produceInteractionInstance(name, argument);
        if (instance) atEnd([instance] { EXPECT_EQ(dumpInteractionInstance(instance), 0); });
        return instance;
    }

    // The join request's work: the component's join entry, then its offered roles.
    Performer* join(InteractionInstance* instance) {
        auto* table = static_cast<ComponentCtrlAndConfPerformerData*>(component->data)->component;
        const int* roles = nullptr;
        int roleCount = 0;
        // The join entry reports the offered roles through the two out parameters; they start as
        // null and 0, so an entry that sets neither leads to no registration.
        Performer* performer = table->join(component, instance, &roles, &roleCount);
        if (!performer) return nullptr;
        for (int i = 0; i < roleCount; ++i) registerPerformer(instance, roles[i], performer);
        // The capture copies the pointer to the roles, not the roles themselves, so that array
        // must stay valid until TearDown. The performer is taken out of its roles before the
        // component leaves, the reverse of joining.
        atEnd([=, this] {
            for (int i = 0; i < roleCount; ++i) unregisterPerformer(instance, roles[i], performer);
            EXPECT_EQ(table->leave(component, performer), 0);
        });
        return performer;
    }

    Performer* component = nullptr;
    std::vector<std::function<void()>> cleanups;
};

// The empty subclasses give each area its own suite name, so one area can be selected with a test
// filter.
class DrawingWiring : public WiringTest {};
class EventsWiring : public WiringTest {};
class LoggingWiring : public WiringTest {};

TEST_F(DrawingWiring, AComponentThroughTheComponentApi) {
    InteractionInstance* drawing = produce("drawing", 2);
    ASSERT_NE(drawing, nullptr);
    DrawingHostTable hostTable{};
    // The shell's handler is set before generation, while draw is left empty here and called
    // further down: generation fills it in.
    hostTable.redrawRequestHandler = shellRedraws;
    Performer* host =
        generateDrawingPerformer(drawing, "AppMainDrawingPerformer", 0, &hostTable, nullptr);
    ASSERT_NE(host, nullptr);
    atEnd([=] { EXPECT_EQ(deleteDrawingPerformer(drawing, host), 0); });
    ASSERT_EQ(registerPerformer(drawing, 0, host), 0);
    Performer* drawer = join(drawing);
    ASSERT_NE(drawer, nullptr);
    EXPECT_STREQ(drawer->name, "ComponentDrawingPerformer");
    // The host was registered by hand in role 0; the one performer in role 1 comes from the roles
    // that the join offered.
    EXPECT_EQ(getNumberOfPerformers(drawing, 1), 1);

    GeometryRecord view{};
    geometryInitObject(&view.header, geometryKindRectangle, geometryTypeScreen);
    const int corners[] = {0, 0, 239, 267};
    for (int i = 0; i < 4; ++i) geometrySetScalar(&view.header, i, corners[i]);
    EXPECT_EQ(componentSetDrawingArea(component, &view.header), 0);
    // Level 1 is accepted and level 2 is refused with -5.
    EXPECT_EQ(componentSetDrawingLevel(component, 1), 0);
    EXPECT_EQ(componentSetDrawingLevel(component, 2), -5);
    // The request travels from the component to the shell's redrawRequestHandler; the draw call
    // after it travels the other way, from the host to drawTheView.
    EXPECT_EQ(componentRedrawRequest(component, &view.header), 0);
    EXPECT_EQ(hostTable.draw(host, &view.header), 0);
    // Comparing the whole journal also shows that setting the area and the levels called neither
    // handler.
    EXPECT_EQ(journal, (std::vector<std::string>{"shell redraws", "view draws as Component"}));
}

TEST_F(EventsWiring, BetweenTheShellAndAComponent) {
    InteractionInstance* events = produce("eventDistribution", 2);
    ASSERT_NE(events, nullptr);
    EventDistributionSenderTable shellSender{};
    EventDistributionReceiverTable shellReceiver{};
    shellReceiver.eventHandler = shellHearsEvent;
    Performer* shell = generateEventDistributionPerformer(
        events, "AppMainEventDistributionPerformer", 0, &shellSender, &shellReceiver);
    ASSERT_NE(shell, nullptr);
    atEnd([=] { EXPECT_EQ(deleteEventDistributionPerformer(events, shell), 0); });
    // The shell both sends and receives, so it is registered in roles 0 and 1. The counts of 2
    // below show that the join put the component in both roles as well.
    ASSERT_EQ(registerPerformer(events, 0, shell), 0);
    ASSERT_EQ(registerPerformer(events, 1, shell), 0);
    ASSERT_NE(join(events), nullptr);
    EXPECT_EQ(getNumberOfPerformers(events, 0), 2);
    EXPECT_EQ(getNumberOfPerformers(events, 1), 2);

    Event fullScreen{reinterpret_cast<KalmoWord>(component), eventClassOrvik, eventFullScreenToggle,
                     0};
    EXPECT_EQ(componentDistribute(component, &fullScreen), 0);
    Event help{reinterpret_cast<KalmoWord>(shell), eventClassOrvik, eventHelpRequest, 0};
    EXPECT_EQ(shellSender.distribute(shell, &help), 0);
    // Both events reach both receivers, the distributing side included: code 8 from the component
    // is heard by the shell and the view, and so is code 24 from the shell. The shell, registered
    // first, hears first.
    EXPECT_EQ(journal, (std::vector<std::string>{"shell hears 8", "view hears 8", "shell hears 24",
                                                 "view hears 24"}));
}

TEST_F(LoggingWiring, WithTheShellsEmptyDestinationWritesNothing) {
    InteractionInstance* logging = produce("logging", 0);
    ASSERT_NE(logging, nullptr);
    Performer* logger = generateLogger(logging);
    ASSERT_NE(logger, nullptr);
    atEnd([=] { EXPECT_EQ(deleteLogger(logging, logger), 0); });
    ASSERT_EQ(registerPerformer(logging, 0, logger), 0);
    LoggingControllerTable controller{};
    LoggingWriterTable writer{};
    Performer* shell = generateLoggingPerformer(logging, "AppMainLoggingPerformer", 0, nullptr,
                                                &controller, &writer);
    ASSERT_NE(shell, nullptr);
    atEnd([=] { EXPECT_EQ(deleteLoggingPerformer(logging, shell), 0); });
    ASSERT_EQ(registerPerformer(logging, 1, shell), 0);
    ASSERT_EQ(registerPerformer(logging, 2, shell), 0);
    // This destination is refused with -5, and traceFile must still be null at the end.
    EXPECT_EQ(controller.setDestination(shell, ""), -5);
    // The level is set after the refused destination and read back as 10 below, so the refusal
    // does not block later settings.
    EXPECT_EQ(controller.setLevel(shell, 10), 0);
    ASSERT_NE(join(logging), nullptr);
    Performer* own = componentGetLoggingPerformer(component);
    ASSERT_NE(own, nullptr);
    EXPECT_STREQ(own->name, "ComponentLoggingPerformer");
    auto* table = static_cast<LoggingPerformerData*>(own->data)->writer;
    // Logging answers 0 although no trace file is open, so a component need not know whether there
    // is a destination.
    EXPECT_EQ(table->log(own, "Tavlo", 1, "started"), 0);
    // The logger's context word holds the address of its LoggerContext, which lets the test look
    // at the state behind the interface.
    auto* context = reinterpret_cast<LoggerContext*>(logger->context);
    EXPECT_EQ(context->level, 10);
    EXPECT_EQ(context->traceFile, nullptr);
    EXPECT_EQ(context->debuggerFlag, 0);
    // A null destination is accepted with 0, unlike the one refused above.
    EXPECT_EQ(controller.setDestination(shell, nullptr), 0);
}

} // namespace
