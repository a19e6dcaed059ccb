// The passing interaction: sink requests to the source, pipe blocks, signals and broadcasts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "instance_fixture.h"
#include "instance_probe.h"
#include "interaction_record.h"
#include "kalmo/passing.h"

using namespace interaction_tests;

namespace {

// What a performer's handlers saw, kept in the performer's context word.
struct Calls : HandlerLog {
    // Keeps the address alone, so a test can check that the sink received the producer's own
    // buffer and not a copy.
    const void* pipedData = nullptr;
    int status = 0; // what every handler answers
};

// Fixes the record type for the handlers below. It works because make passes the address of the
// participant's Calls as the performer's context.
Calls& callsOf(Performer* performer) { return interaction_tests::callsOf<Calls>(performer); }

void note(Performer* performer, const char* what, std::initializer_list<KalmoWord> words) {
    noteCall(callsOf(performer), performer, what, words);
}

// The lambdas capture nothing, as they must to convert to plain function pointers. What differs
// between participants is therefore reached through the performer argument.
void writeSourceHandlers(DataTransportByPassingSourceTable& table) {
    table.openHandler = [](Performer* p, const char* specification, KalmoWord* handle) {
        // The addresses are noted instead of the contents, so the test can show that both pointers
        // arrive unchanged.
        note(p, "open",
             {reinterpret_cast<KalmoWord>(specification), reinterpret_cast<KalmoWord>(handle)});
        *handle = 77;
        return callsOf(p).status;
    };
    table.closeHandler = [](Performer* p, KalmoWord handle) {
        note(p, "close", {handle});
        return callsOf(p).status;
    };
    table.controlHandler = [](Performer* p, KalmoWord word, const char* text) {
        note(p, "control", {word, reinterpret_cast<KalmoWord>(text)});
        return callsOf(p).status;
    };
    table.getControlHandler = [](Performer* p, KalmoWord word, char** text) {
        note(p, "getControl", {word});
        *text = static_cast<char*>(std::malloc(8));
        std::strcpy(*text, "port=1;");
        return callsOf(p).status;
    };
    table.getStatusHandler = [](Performer* p, KalmoWord word, KalmoWord* status) {
        note(p, "getStatus", {word});
        *status = 5;
        return callsOf(p).status;
    };
    // Broadcast handlers answer a fixed 0 and do not use the status that a test may have set.
    table.broadcastHandler = [](Performer* p) {
        note(p, "sourceBroadcast", {});
        return 0;
    };
}

void writeSinkHandlers(DataTransportByPassingSinkTable& table) {
    table.pipeHandler = [](Performer* p, KalmoWord channel, const void* data, int length) {
        // Channel and length go into the noted words; the data pointer is kept apart in pipedData.
        note(p, "pipe", {channel, length});
        callsOf(p).pipedData = data;
        return callsOf(p).status;
    };
    table.broadcastHandler = [](Performer* p) {
        note(p, "sinkBroadcast", {});
        return 0;
    };
}

// One participant with its own tables.
struct Participant {
    // The performer's context word points here and its data points to the tables below, so a
    // participant must stay at its address while its performer exists.
    Calls calls;
    // Empty braces clear the tables, so an entry that is non-null after generation was written by
    // generation or by the handler writers.
    DataTransportByPassingSinkTable sink{};
    DataTransportByPassingSourceTable source{};
    DataTransportByPassingControllerTable controller{};
    Performer* performer = nullptr;
};

// The base fixture is given the function that creates the interaction, the one that deletes
// performers, and the participant type; the tests use its instance and interaction.
class PassingTest
    : public kalmo_test_support::InstanceFixture<dataTransportByPassingInteractionInit,
                                                 deleteDataTransportByPassingPerformer,
                                                 Participant> {
protected:
    // A performer with the tables asked for, handlers written before generation.
    Participant& make(const char* name, bool sink, bool source, bool controller) {
        // Tests hold references to several participants at once, so adding one must not move the
        // earlier ones.
        Participant& participant = addParticipantRecord();
        if (sink) writeSinkHandlers(participant.sink);
        if (source) writeSourceHandlers(participant.source);
        if (controller) writeSignalNoter<Calls>(participant.controller);
        // The flags of make run sink, source, controller, while generation takes the source table
        // before the sink table. A table not asked for is passed as null.
        participant.performer = generateDataTransportByPassingPerformer(
            instance, name, reinterpret_cast<KalmoWord>(&participant.calls),
            source ? &participant.source : nullptr, sink ? &participant.sink : nullptr,
            controller ? &participant.controller : nullptr);
        // EXPECT is used because GoogleTest's ASSERT macros return without a value, which a
        // function returning a reference cannot do.
        EXPECT_NE(participant.performer, nullptr);
        return participant;
    }
};

TEST_F(PassingTest, InteractionRecordAndInstanceState) {
    // The wrapper ends the test if the helper fails fatally; without it the test would go on with
    // a record already found wrong.
    ASSERT_NO_FATAL_FAILURE(kalmo_test_support::expectInteractionRecord(
        interaction, "dataTransportByPassing", {1, 1, 1}));
    auto* list = reinterpret_cast<List*>(instance->stateWord);
    // The state word must hold a real list, although an empty one.
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(listLen(list), 0);
    // The instance is expected to carry the framework's common start, stop and wait functions, as
    // the interaction sets none of its own.
    EXPECT_EQ(instance->start, &startInstance);
    EXPECT_EQ(instance->stop, &stopInstance);
    EXPECT_EQ(instance->wait, &waitForInstanceTermination);
}

TEST_F(PassingTest, GenerationWritesFrameworkEntriesAndKeepsHandlers) {
    Participant& both = make("both", true, true, true);
    auto* data = static_cast<DataTransportByPassingPerformerData*>(both.performer->data);
    EXPECT_EQ(data->sink, &both.sink);
    EXPECT_EQ(data->source, &both.source);
    EXPECT_EQ(data->controller, &both.controller);
    EXPECT_STREQ(both.performer->name, "both");
    // The entries have different function types, so each is first reduced to a bool saying whether
    // it is null. The loop then expects nine times false.
    for (auto entry :
         {both.sink.open == nullptr, both.sink.close == nullptr, both.sink.control == nullptr,
          both.sink.getControl == nullptr, both.sink.getStatus == nullptr,
          both.sink.signal == nullptr, both.source.pipe == nullptr, both.source.signal == nullptr,
          both.controller.broadcast == nullptr})
        EXPECT_FALSE(entry);
    // One handler from each table shows that generation adds its entries without clearing what the
    // owner wrote before.
    EXPECT_NE(both.sink.pipeHandler, nullptr);
    EXPECT_NE(both.source.openHandler, nullptr);
    EXPECT_NE(both.controller.signalHandler, nullptr);

    Participant& sinkOnly = make("sink", true, false, false);
    auto* sinkData = static_cast<DataTransportByPassingPerformerData*>(sinkOnly.performer->data);
    // Tables that were not given stay null in the performer's data, which is how a performer that
    // is just a sink can be recognised.
    EXPECT_EQ(sinkData->source, nullptr);
    EXPECT_EQ(sinkData->controller, nullptr);
    // Deleting a null performer is answered with kalmoInvalid.
    EXPECT_EQ(deleteDataTransportByPassingPerformer(instance, nullptr), kalmoInvalid);
}

// Each sink request reaches the one source with its arguments and hands its answer back,
// negative answers included; open and get status run under the instance mutex, close,
// control and get control do not.
TEST_F(PassingTest, SinkRequestsReachTheSource) {
    Participant& sink = make("sink", true, false, false);
    Participant& source = make("source", false, true, false);
    // The sink takes role 0 and the source role 1; the sink's entries look for their handler in
    // role 1.
    ASSERT_EQ(registerPerformer(instance, 0, sink.performer), 0);
    ASSERT_EQ(registerPerformer(instance, 1, source.performer), 0);
    Performer* s = sink.performer;
    const char* specification = "positioning:/position";
    const char* control = "port=2;";
    KalmoWord handle = 0;
    KalmoWord status = 0;
    char* text = nullptr;

    // One row per request: how to make it, which words the source should note, and whether the
    // handler should run under the instance mutex.
    struct Case {
        const char* entry;
        std::function<int()> call;
        std::vector<KalmoWord> words;
        bool underMutex;
    };
    // Close is called with a third argument, but the source's handler takes the handle alone, so
    // the expected words are just 77.
    const std::vector<Case> cases = {
        {"open",
         [&] { return sink.sink.open(s, specification, &handle); },
         {reinterpret_cast<KalmoWord>(specification), reinterpret_cast<KalmoWord>(&handle)},
         true},
        {"close", [&] { return sink.sink.close(s, 77, 0); }, {77}, false},
        {"control",
         [&] { return sink.sink.control(s, -1, control); },
         {-1, reinterpret_cast<KalmoWord>(control)},
         false},
        {"getControl",
         [&] {
             // This row runs once for each of the three answers and receives a new block each
             // time, so the previous one is freed first. On the first pass text is null, which
             // free accepts.
             std::free(text);
             return sink.sink.getControl(s, -1, &text);
         },
         {-1},
         false},
        {"getStatus", [&] { return sink.sink.getStatus(s, 3, &status); }, {3}, true},
    };
    // Zero, a positive and a negative answer are tried on all five requests, 15 calls in all, to
    // show that no answer is changed on the way.
    for (int answer : {0, 4, -5}) {
        for (const Case& c : cases) {
            // The record is cleared before the answer is set, because the reset also puts status
            // back to 0.
            source.calls = Calls{};
            source.calls.status = answer;
            EXPECT_EQ(c.call(), answer) << c.entry;
            // A log of exactly one entry rules out a second call as well as a call to the wrong
            // handler. The test stops here on a mismatch.
            ASSERT_EQ(source.calls.log, std::vector<std::string>{c.entry});
            EXPECT_EQ(source.calls.words, c.words) << c.entry;
            EXPECT_EQ(source.calls.underMutex, std::vector<bool>{c.underMutex}) << c.entry;
        }
    }
    // The handlers wrote 77 and 5 through the caller's own pointers, so these values show that the
    // out parameters reached the source.
    EXPECT_EQ(handle, 77);
    EXPECT_EQ(status, 5);
    EXPECT_STREQ(text, "port=1;");
    std::free(text);
    // The sink's own handlers take no part in its requests.
    EXPECT_TRUE(sink.calls.log.empty());
}

TEST_F(PassingTest, RequestsWithoutASourceFail) {
    Participant& sink = make("sink", true, false, false);
    ASSERT_EQ(registerPerformer(instance, 0, sink.performer), 0);
    Performer* s = sink.performer;
    // The out values start at 9, so the checks at the end can tell an untouched value from one set
    // to 0.
    KalmoWord handle = 9;
    KalmoWord status = 9;
    char* text = nullptr;
    // With role 1 empty, the requests get the fallback kalmoFailed, which is -1 here.
    EXPECT_EQ(sink.sink.open(s, "positioning:/position", &handle), -1);
    EXPECT_EQ(sink.sink.close(s, 1, 0), -1);
    EXPECT_EQ(sink.sink.control(s, -1, "port=1;"), -1);
    EXPECT_EQ(sink.sink.getControl(s, -1, &text), -1);
    EXPECT_EQ(sink.sink.getStatus(s, -1, &status), -1);
    EXPECT_EQ(handle, 9);
    EXPECT_EQ(status, 9);
    EXPECT_EQ(text, nullptr);
}

TEST_F(PassingTest, PipeHandsTheProducersBufferToTheSink) {
    Participant& sink = make("sink", true, false, false);
    Participant& source = make("source", false, true, false);
    // The source is registered alone at first, so the same pipe entry can be tried without a sink
    // and then with one.
    ASSERT_EQ(registerPerformer(instance, 1, source.performer), 0);
    unsigned char record[56] = {1, 2, 3};

    // No sink yet: dropped, nothing called.
    EXPECT_EQ(source.source.pipe(source.performer, 0, record, 56), 0);
    EXPECT_TRUE(sink.calls.log.empty());

    ASSERT_EQ(registerPerformer(instance, 0, sink.performer), 0);
    // An unusual answer makes it plain that the result of the second pipe call comes from the
    // sink's handler, not from the fallback 0.
    sink.calls.status = -6;
    EXPECT_EQ(source.source.pipe(source.performer, 2, record, 56), -6);
    EXPECT_EQ(sink.calls.log, std::vector<std::string>{"pipe"});
    EXPECT_EQ(sink.calls.words, (std::vector<KalmoWord>{2, 56}));
    // Equal addresses prove that no copy was made. The sink therefore sees the producer's memory
    // and has to take what it needs before the handler returns, unless the producer keeps the
    // buffer.
    EXPECT_EQ(sink.calls.pipedData, record);
    EXPECT_EQ(sink.calls.underMutex, std::vector<bool>{true});
    EXPECT_TRUE(source.calls.log.empty());
}

TEST_F(PassingTest, ASecondSourceIsRefusedAndTheFirstKeepsServing) {
    Participant& sink = make("sink", true, false, false);
    Participant& first = make("first", false, true, false);
    Participant& second = make("second", false, true, false);
    ASSERT_EQ(registerPerformer(instance, 0, sink.performer), 0);
    ASSERT_EQ(registerPerformer(instance, 1, first.performer), 0);
    // The interaction allows one performer per role, so the second source is turned away with
    // kalmoRoleFull and the first stays in place.
    EXPECT_EQ(registerPerformer(instance, 1, second.performer), kalmoRoleFull);
    KalmoWord handle = 0;
    EXPECT_EQ(sink.sink.open(sink.performer, "positioning:/position", &handle), 0);
    // The handle from open, 77, is used for close, so both ends of the exchange are seen to go to
    // the first source.
    EXPECT_EQ(sink.sink.close(sink.performer, handle, 0), 0);
    EXPECT_EQ(first.calls.log, (std::vector<std::string>{"open", "close"}));
    EXPECT_TRUE(second.calls.log.empty());
}

TEST_F(PassingTest, SignalsReachTheController) {
    Participant& sink = make("sink", true, false, false);
    Participant& source = make("source", false, true, false);
    ASSERT_EQ(registerPerformer(instance, 0, sink.performer), 0);
    ASSERT_EQ(registerPerformer(instance, 1, source.performer), 0);

    // Without a controller a signal goes nowhere.
    EXPECT_EQ(sink.sink.signal(sink.performer, 1), 0);

    Participant& controller = make("controller", false, false, true);
    ASSERT_EQ(registerPerformer(instance, 2, controller.performer), 0);
    // Signals are sent once from each side: 11 through the sink's table and 12 through the
    // source's. The one controller notes them in that order.
    sink.sink.signal(sink.performer, 11);
    source.source.signal(source.performer, 12);
    EXPECT_EQ(controller.calls.log, (std::vector<std::string>{"signal", "signal"}));
    EXPECT_EQ(controller.calls.words, (std::vector<KalmoWord>{11, 12}));
    // Unlike close and the control requests, signals are delivered under the instance mutex.
    EXPECT_EQ(controller.calls.underMutex, (std::vector<bool>{true, true}));
}

// Sources are told before sinks, the caller never, and a performer in both roles once per
// table.
TEST_F(PassingTest, BroadcastSkipsTheCallerAndReachesBothTables) {
    Participant& both = make("both", true, true, false);
    // This controller also has sink and source tables and is registered as the sink, so it would
    // hear its own broadcast if the caller were not left out.
    Participant& controller = make("controller", true, true, true);
    ASSERT_EQ(registerPerformer(instance, 0, controller.performer), 0);
    ASSERT_EQ(registerPerformer(instance, 1, both.performer), 0);
    ASSERT_EQ(registerPerformer(instance, 2, controller.performer), 0);
    EXPECT_EQ(controller.controller.broadcast(controller.performer), 0);
    EXPECT_TRUE(controller.calls.log.empty());
    // The performer has a sink table too, but it is registered in role 1 alone. The roles decide
    // which handler is called, not the tables present.
    EXPECT_EQ(both.calls.log, std::vector<std::string>{"sourceBroadcast"});

    // The second broadcast comes from a performer that is in no role, so no registered performer
    // is skipped as the caller.
    Participant& other = make("other", true, true, true);
    // Role 0 has room for one performer, so the controller must leave it before the other can
    // enter.
    ASSERT_EQ(unregisterPerformer(instance, 0, controller.performer), 0);
    ASSERT_EQ(registerPerformer(instance, 0, both.performer), 0);
    both.calls = Calls{};
    EXPECT_EQ(other.controller.broadcast(other.performer), 0);
    // Now in roles 0 and 1, the performer is called once through each table, the source's first.
    EXPECT_EQ(both.calls.log, (std::vector<std::string>{"sourceBroadcast", "sinkBroadcast"}));
    EXPECT_EQ(both.calls.underMutex, (std::vector<bool>{true, true}));
    // The controller is left in role 2 alone, and broadcasts go to roles 0 and 1, so it hears
    // nothing.
    EXPECT_TRUE(controller.calls.log.empty());
}

TEST_F(PassingTest, ComponentFunctionsGoThroughTheComponentsPerformer) {
    // The record starts empty, so its passingPerformer is null, which is how the component
    // functions see a component that has not joined.
    FakeComponent component;
    Performer* c = &component.handle;
    KalmoWord handle = 0;
    KalmoWord status = 0;
    char* text = nullptr;
    unsigned char data[4] = {};

    // Not joined: the sink requests fail, pipe and signal do nothing.
    EXPECT_EQ(componentDataTransportByPassingOpen(c, "positioning:/position", &handle), -1);
    EXPECT_EQ(componentDataTransportByPassingClose(c, 1), -1);
    EXPECT_EQ(componentDataTransportByPassingControl(c, -1, "port=1;"), -1);
    EXPECT_EQ(componentDataTransportByPassingGetControl(c, -1, &text), -1);
    EXPECT_EQ(componentDataTransportByPassingGetStatus(c, -1, &status), -1);
    EXPECT_EQ(componentDataTransportByPassingPipe(c, 0, data, 4), 0);
    EXPECT_EQ(componentDataTransportByPassingSignal(c, 0, 1), 0);
    // A null component handle gets the same answer as a component that has not joined.
    EXPECT_EQ(componentDataTransportByPassingOpen(nullptr, "x", &handle), -1);

    Participant& own = make("ComponentDataTransportByPassingPerformer", true, true, false);
    Participant& peer = make("peer", true, true, false);
    Participant& controller = make("controller", false, false, true);
    // Setting this field is all that the component functions need to find the performer; the
    // registrations below decide whom its calls reach.
    component.record.passingPerformer = own.performer;
    // The component's performer is the sink and the peer the source, so the component's requests
    // must show up in the peer's log.
    ASSERT_EQ(registerPerformer(instance, 0, own.performer), 0);
    ASSERT_EQ(registerPerformer(instance, 1, peer.performer), 0);
    ASSERT_EQ(registerPerformer(instance, 2, controller.performer), 0);

    EXPECT_EQ(componentDataTransportByPassingOpen(c, "positioning:/position", &handle), 0);
    EXPECT_EQ(componentDataTransportByPassingControl(c, -1, "port=3;"), 0);
    EXPECT_EQ(componentDataTransportByPassingGetControl(c, -1, &text), 0);
    EXPECT_EQ(componentDataTransportByPassingGetStatus(c, -1, &status), 0);
    EXPECT_EQ(componentDataTransportByPassingClose(c, handle), 0);
    EXPECT_EQ(peer.calls.log,
              (std::vector<std::string>{"open", "control", "getControl", "getStatus", "close"}));
    // The block came from the peer's getControl handler and belongs to the test after the call.
    std::free(text);

    // Own performer is not the sink here: its pipe goes to the registered sink.
    EXPECT_EQ(componentDataTransportByPassingPipe(c, 0, data, 4), 0);
    // Role 0 holds the component's own performer, so the block sent through its source table comes
    // back to its own pipeHandler.
    EXPECT_EQ(own.calls.log, std::vector<std::string>{"pipe"});
    EXPECT_EQ(own.calls.pipedData, data);

    // Selector 0 sends through the sink table and 1 through the source table. Selector 5 is
    // refused before sending, so 23 is missing from the controller's words.
    EXPECT_EQ(componentDataTransportByPassingSignal(c, 0, 21), 0);
    EXPECT_EQ(componentDataTransportByPassingSignal(c, 1, 22), 0);
    EXPECT_EQ(componentDataTransportByPassingSignal(c, 5, 23), kalmoInvalid);
    EXPECT_EQ(controller.calls.words, (std::vector<KalmoWord>{21, 22}));
}

} // namespace
