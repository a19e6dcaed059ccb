// Nimbra's stack: the serial, sentence and GPS layers, each with its performers in one of
// three private passing instances, and the top sink that hands records to Nimbra's source
// in the shell's instance. Requests go down the stack through the performers' framework
// entries, data comes up through their pipe entries.
#pragma once

#include <string>

#include "gps_stage.h"
#include "kalmo/interaction.h"
#include "kalmo/passing.h"
#include "sentence_stage.h"
#include "serial_stage.h"

namespace nimbra {

struct NimbraState {
    Performer* component = nullptr;
    bool open = false;

    InteractionInstance* serialInstance = nullptr;
    InteractionInstance* sentenceInstance = nullptr;
    InteractionInstance* recordInstance = nullptr;

    ReceiverStatusKeeper status;
    std::string controlAnswer; // the last "nimbraControl" text given out
    SerialStage serial;
    SentenceStage sentences;
    GpsStage gps;

    // Tables of the layers' performers, one per role they play.
    DataTransportByPassingSourceTable serialSourceTable{};
    DataTransportByPassingSinkTable sentenceSinkTable{};
    DataTransportByPassingSourceTable sentenceSourceTable{};
    DataTransportByPassingSinkTable gpsSinkTable{};
    DataTransportByPassingSourceTable gpsSourceTable{};
    DataTransportByPassingSinkTable topSinkTable{};

    Performer* serialSource = nullptr; // "RS232DataTransportByPassingPerformer"
    Performer* sentenceSink = nullptr;
    Performer* sentenceSource = nullptr;
    Performer* gpsSink = nullptr;
    Performer* gpsSource = nullptr;
    Performer* topSink = nullptr; // "NimbraDataSinkPerformer"
};

// Builds the stack for the component: instances, layers, performers, registrations. kalmoOk,
// or kalmoFailed when anything could not be made (what was made is torn down again).
int buildStack(NimbraState* state);
// Stops the layers bottom up, then releases performers and instances.
void tearDownStack(NimbraState* state);

// Requests into the top of the stack.
int stackOpen(NimbraState* state, KalmoWord* handle);
int stackClose(NimbraState* state, KalmoWord handle);
int stackControl(NimbraState* state, const char* text);
int stackGetControl(NimbraState* state, char** text);

} // namespace nimbra
