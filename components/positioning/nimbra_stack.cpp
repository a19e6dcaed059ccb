// Nimbra's stack: its three layers wired through private passing instances.
#include "nimbra_stack.h"

#include <string>

#include "kalmo/base.h"
#include "kalmo/component.h"
#include "kalmo/logging.h"

namespace nimbra {

namespace {

// Carries requests down and receiver data up through three stages joined by private passing
// instances. An open, close or control enters at the top sink and passes the GPS, sentence and
// serial sources in turn, each calling the next through its own layer's sink. Bytes from the
// serial stage travel back through pipe entries to the sentence stage, whose records go on to the
// GPS stage, then to the top sink and the shell's instance. Every performer carries the same
// NimbraState as its context. Tables must be filled before performers are made from them, and
// stages stopped before performers are dropped.
NimbraState* stateOf(Performer* performer) {
    return reinterpret_cast<NimbraState*>(performer->context);
}

int ignoreBroadcast(Performer*) { return 0; }

int noStatus(Performer*, KalmoWord, KalmoWord* status) {
    if (status) *status = 0;
    return 0;
}

// ---- serial layer, source in the serial instance ------------------------------------------

// A restore starts the reader before any open; the open then finds it reading already.
int serialOpen(Performer* performer, const char*, KalmoWord* handle) {
    // The stack has one stream, so its handle is 0, the same value the deliver functions pass with
    // their data.
    if (handle) *handle = 0;
    SerialStage& serial = stateOf(performer)->serial;
    return serial.running() ? kalmoOk : serial.start();
}

// Stops the reader even when a restore rather than an open had started it.
int serialCloseHandler(Performer* performer, KalmoWord) {
    stateOf(performer)->serial.stop();
    return 0;
}

// Through the component's place in the logging interaction, when it has one.
void logProblem(NimbraState* state, const std::string& message) {
    Performer* writer = componentGetLoggingPerformer(state->component);
    // The component may have no performer in the logging interaction, or one without data or a
    // writer; the message is then dropped.
    auto* data = writer ? static_cast<LoggingPerformerData*>(writer->data) : nullptr;
    if (data && data->writer && data->writer->log)
        data->writer->log(writer, "Nimbra", 1, message.c_str());
}

// Refused settings are reported to the log but do not change the result, which is what the serial
// stage itself returned.
int serialControl(Performer* performer, KalmoWord, const char* text) {
    NimbraState* state = stateOf(performer);
    std::string refused;
    const int result = state->serial.control(text, &refused);
    // Otherwise a port left unopened by a setting it cannot take would look like no receiver.
    if (!refused.empty())
        logProblem(state, "serial settings no port takes, their defaults used: " + refused);
    return result;
}

int serialGetControl(Performer* performer, KalmoWord, char** text) {
    return stateOf(performer)->serial.getControl(text);
}

// The serial stage's callback; the context is the state handed to create in buildStack. The pipe
// entry takes the bytes to the sink in the serial instance, sentenceStore.
void serialDeliver(void* context, const unsigned char* data, int length) {
    NimbraState* state = static_cast<NimbraState*>(context);
    state->serialSourceTable.pipe(state->serialSource, 0, data, length);
}

// ---- the sentence and GPS layers' sources -----------------------------------------------

// A source above the serial layer passes each call down through its own layer's sink; its
// stage runs from the open to the close.
template <auto stage, auto sinkTable, auto sink>
struct UpperSource {
    static int open(Performer* performer, const char* specification, KalmoWord* handle) {
        NimbraState* state = stateOf(performer);
        // This layer's stage starts before the request goes down, so the whole stack starts from
        // the top: GPS, then sentences, then the serial reader. Each consumer thus runs before the
        // layer below can send it data. If the start fails, the layers below are left untouched.
        const int started = (state->*stage).start();
        if (started != kalmoOk) return started;
        return (state->*sinkTable).open(state->*sink, specification, handle);
    }

    // The reverse of open: the layers below close first, so the serial reader stops, then the
    // sentence stage, then the GPS stage. A stage stopped earlier could still be sent data from
    // below.
    static int close(Performer* performer, KalmoWord handle) {
        NimbraState* state = stateOf(performer);
        (state->*sinkTable).close(state->*sink, handle, 0);
        (state->*stage).stop();
        return 0;
    }

    // Passes the text on without starting this layer's stage, so settings reach the serial layer
    // while the source is closed.
    static int control(Performer* performer, KalmoWord word, const char* text) {
        NimbraState* state = stateOf(performer);
        return (state->*sinkTable).control(state->*sink, word, text);
    }

    // The text comes from the serial stage and passes up unchanged; whoever asked at the top frees
    // it.
    static int getControl(Performer* performer, KalmoWord word, char** text) {
        NimbraState* state = stateOf(performer);
        return (state->*sinkTable).getControl(state->*sink, word, text);
    }
};

// ---- sentence layer: sink in the serial instance, source in the sentence instance ----------

// On the serial reader's thread. A parser that does not run (the port was started by a
// restore before any open) must not keep the reader from stopping.
int sentenceStore(Performer* performer, KalmoWord, const void* data, int length) {
    NimbraState* state = stateOf(performer);
    if (data && length > 0) state->sentences.storeBytes(data, length, state->serial.stopSignal());
    return 0;
}

// The sentence stage's callback. The record is lent for the length of the call, and gpsStore
// receives it as plain bytes with their length.
void sentenceDeliver(void* context, const ReceiverRecord& record) {
    NimbraState* state = static_cast<NimbraState*>(context);
    state->sentenceSourceTable.pipe(state->sentenceSource, 0, &record, receiverRecordSize);
}

using SentenceSource = UpperSource<&NimbraState::sentences, &NimbraState::sentenceSinkTable,
                                   &NimbraState::sentenceSink>;

// ---- GPS layer: sink in the sentence instance, source in the record instance ---------------

int gpsStore(Performer* performer, KalmoWord, const void* data, int length) {
    // Empty deliveries are dropped here, so the GPS stage sees at least one byte of record data.
    if (data && length > 0) stateOf(performer)->gps.storeRecords(data, length);
    return 0;
}

// Straight to the top sink rather than through the record instance's pipe: that would hold
// the record instance's lock while the top sink takes the shell instance's, the reverse of
// an open, which takes the shell instance's lock and then the record instance's.
void gpsForward(void* context, const ReceiverRecord& record) {
    NimbraState* state = static_cast<NimbraState*>(context);
    state->topSinkTable.pipeHandler(state->topSink, 0, &record, receiverRecordSize);
}

using GpsSource = UpperSource<&NimbraState::gps, &NimbraState::gpsSinkTable, &NimbraState::gpsSink>;

// ---- top sink in the record instance ------------------------------------------------------

int topDeliver(Performer* performer, KalmoWord, const void* data, int length) {
    // Leaves the private stack: from here the record goes out through the component's source in
    // the shell's instance.
    componentDataTransportByPassingPipe(stateOf(performer)->component, 0, data, length);
    return 0;
}

// Sets just the handlers, the functions that answer requests. The entries this code calls itself,
// such as pipe in a source table or open in a sink table, are not set here and belong to the
// framework.
void fillSourceTable(DataTransportByPassingSourceTable* table,
                     int (*open)(Performer*, const char*, KalmoWord*),
                     int (*close)(Performer*, KalmoWord),
                     int (*control)(Performer*, KalmoWord, const char*),
                     int (*getControl)(Performer*, KalmoWord, char**)) {
    table->openHandler = open;
    table->closeHandler = close;
    table->controlHandler = control;
    table->getControlHandler = getControl;
    table->getStatusHandler = noStatus;
    table->broadcastHandler = ignoreBroadcast;
}

void fillSinkTable(DataTransportByPassingSinkTable* table,
                   int (*pipeHandler)(Performer*, KalmoWord, const void*, int)) {
    table->pipeHandler = pipeHandler;
    table->broadcastHandler = ignoreBroadcast;
}

// Makes a performer and registers it, as a source (role 1) when a source table is given and
// otherwise as a sink (role 0). Callers pass exactly one of the two tables. The result is either a
// registered performer or null, so tearDownStack can unregister whatever it finds.
Performer* makePerformer(NimbraState* state, InteractionInstance* instance, const char* name,
                         DataTransportByPassingSourceTable* source,
                         DataTransportByPassingSinkTable* sink) {
    Performer* performer = generateDataTransportByPassingPerformer(
        instance, name, reinterpret_cast<KalmoWord>(state), source, sink, nullptr);
    if (performer && registerPerformer(instance, source ? 1 : 0, performer) != 0) {
        deleteDataTransportByPassingPerformer(instance, performer);
        return nullptr;
    }
    return performer;
}

// Accepts a performer that was not made, which lets a half-built stack be torn down. The role must
// be the one used at registration: 1 for sources, 0 for sinks. Clearing the pointer makes a second
// call do nothing.
void dropPerformer(InteractionInstance* instance, Performer** performer, int role) {
    if (!*performer) return;
    unregisterPerformer(instance, role, *performer);
    deleteDataTransportByPassingPerformer(instance, *performer);
    *performer = nullptr;
}

void dropInstance(InteractionInstance** instance) {
    if (*instance) dumpInteractionInstance(*instance);
    *instance = nullptr;
}

} // namespace

int buildStack(NimbraState* state) {
    state->serialInstance = produceInteractionInstance("dataTransportByPassing", 0);
    state->sentenceInstance = produceInteractionInstance("dataTransportByPassing", 0);
    state->recordInstance = produceInteractionInstance("dataTransportByPassing", 0);
    // The tests stop at the first failure, so later stages may not have been created when
    // tearDownStack runs. Their stop must therefore accept a stage that was not created or
    // started.
    if (!state->serialInstance || !state->sentenceInstance || !state->recordInstance ||
        !state->serial.create(serialDeliver, state) ||
        !state->sentences.create(sentenceDeliver, state) || !state->gps.create(gpsForward, state)) {
        tearDownStack(state);
        return kalmoFailed;
    }
    // The serial and sentence stages report into one keeper, whose reader getConfig hands to the
    // shell.
    state->serial.setStatusKeeper(&state->status);
    state->serial.setProblemReport(
        [](void* context, const std::string& problem) {
            logProblem(static_cast<NimbraState*>(context), problem);
        },
        state);
    state->sentences.setStatusKeeper(&state->status);
    // Each layer's source table answers requests from the sink above it, and each sink table takes
    // data from the source below. The performers made next keep to these pairs: serial source with
    // sentence sink, sentence source with GPS sink, GPS source with top sink.
    fillSourceTable(&state->serialSourceTable, serialOpen, serialCloseHandler, serialControl,
                    serialGetControl);
    fillSinkTable(&state->sentenceSinkTable, sentenceStore);
    fillSourceTable(&state->sentenceSourceTable, SentenceSource::open, SentenceSource::close,
                    SentenceSource::control, SentenceSource::getControl);
    fillSinkTable(&state->gpsSinkTable, gpsStore);
    fillSourceTable(&state->gpsSourceTable, GpsSource::open, GpsSource::close, GpsSource::control,
                    GpsSource::getControl);
    fillSinkTable(&state->topSinkTable, topDeliver);

    state->serialSource =
        makePerformer(state, state->serialInstance, "RS232DataTransportByPassingPerformer",
                      &state->serialSourceTable, nullptr);
    state->sentenceSink = makePerformer(state, state->serialInstance,
                                        "NMEA0183DataTransportByPassingDataSinkPerformer", nullptr,
                                        &state->sentenceSinkTable);
    state->sentenceSource = makePerformer(state, state->sentenceInstance,
                                          "NMEA0183DataTransportByPassingDataSourcePerformer",
                                          &state->sentenceSourceTable, nullptr);
    state->gpsSink =
        makePerformer(state, state->sentenceInstance, "GPSDataTransportByPassingDataSinkPerformer",
                      nullptr, &state->gpsSinkTable);
    state->gpsSource =
        makePerformer(state, state->recordInstance, "GPSDataTransportByPassingDataSourcePerformer",
                      &state->gpsSourceTable, nullptr);
    state->topSink = makePerformer(state, state->recordInstance, "NimbraDataSinkPerformer", nullptr,
                                   &state->topSinkTable);
    // Checked once after all six, because tearDownStack skips the ones that are null.
    if (!state->serialSource || !state->sentenceSink || !state->sentenceSource || !state->gpsSink ||
        !state->gpsSource || !state->topSink) {
        tearDownStack(state);
        return kalmoFailed;
    }
    state->open = false;
    return kalmoOk;
}

void tearDownStack(NimbraState* state) {
    // The stages stop from the data's origin upwards, and all before any performer is dropped,
    // since their callbacks pipe through those performers.
    state->serial.stop();
    state->sentences.stop();
    state->gps.stop();
    state->open = false;
    // Performers leave before their instances are released, because unregistering needs the
    // instance.
    dropPerformer(state->serialInstance, &state->serialSource, 1);
    dropPerformer(state->serialInstance, &state->sentenceSink, 0);
    dropPerformer(state->sentenceInstance, &state->sentenceSource, 1);
    dropPerformer(state->sentenceInstance, &state->gpsSink, 0);
    dropPerformer(state->recordInstance, &state->gpsSource, 1);
    dropPerformer(state->recordInstance, &state->topSink, 0);
    dropInstance(&state->serialInstance);
    dropInstance(&state->sentenceInstance);
    dropInstance(&state->recordInstance);
}

// The empty specification travels unchanged down to serialOpen, which ignores it. A result other
// than kalmoOk may come from any of the three layers.
int stackOpen(NimbraState* state, KalmoWord* handle) {
    return state->topSinkTable.open(state->topSink, "", handle);
}

int stackClose(NimbraState* state, KalmoWord handle) {
    return state->topSinkTable.close(state->topSink, handle, 0);
}

// Works whether or not the source is open; restore relies on this to apply saved settings before
// the first open.
int stackControl(NimbraState* state, const char* text) {
    return state->topSinkTable.control(state->topSink, -1, text);
}

// On success the text belongs to the caller, who releases it with std::free as save and getConfig
// do.
int stackGetControl(NimbraState* state, char** text) {
    return state->topSinkTable.getControl(state->topSink, -1, text);
}

} // namespace nimbra
