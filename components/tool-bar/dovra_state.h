// Dovra's private data and the operations its handlers share.
#pragma once

#include <mutex>

#include "kalmo.h"
#include "orvik/config_keys.h"
#include "platform/platform.h"
#include "scale_text.h"

namespace dovra {

namespace config = orvik::config;

enum ControlId : int {
    menuTitleId = 3001,
    stepUpFineId = 3002,     // "+"
    stepDownFineId = 3004,   // "-"
    stepUpCoarseId = 3005,   // "++"
    stepDownCoarseId = 3006, // "--"
};

struct DovraState {
    Performer* component = nullptr;
    PlatformWindow* bar = nullptr;
    PlatformWindowProcedure previousProcedure = nullptr;

    PlatformWindow* menuTitle = nullptr;
    PlatformWindow* stepButtons[4] = {};
    PlatformWindow* scaleText = nullptr;
    PlatformWindow* statusText = nullptr;

    char16_t* title = nullptr;
    char16_t** itemTexts = nullptr;
    int* itemCommands = nullptr;
    int itemCount = 0;
    char16_t* status = nullptr;
    char16_t scaleBuffer[orvik_bars::scaleTextCapacity] = {};
    // The map view announces its scale from its own worker as well as from the window thread:
    // the scale record's denominator and scaleBuffer are written under this lock.
    std::mutex scaleLock;

    // The desktop has no input-panel button; the bar keeps whether it would show one.
    bool inputButtonShown = false;
};

DovraState* stateOf(Performer* component);

// Destroys the bar's controls, releases the texts, and makes the controls anew from the
// configuration. kalmoOk; kalmoFailed when memory or a control could not be had (the controls
// made so far stay); kalmoNotFound when the menu title could not be measured.
int buildControls(DovraState& state);
// Releases the wide texts and forgets the controls (which go with their windows).
void releaseTexts(DovraState& state);
void destroyControls(DovraState& state);
// The scale text from the record, into the scale control when there is one.
void showScale(DovraState& state);
// Stores an announced scale denominator in the record and shows it, from any thread.
void announceScale(Performer* component, DovraState* state, int denominator);
// Replaces the status control's text in place.
void showStatus(DovraState& state);
void applyInputButton(DovraState& state);
void applyHide(DovraState& state);

// The bar's window procedure (the component is in the bar's user data).
PlatformWord barProcedure(PlatformWindow* bar, unsigned message, PlatformWord first,
                          PlatformWord second);

int sendEvent(Performer* component, int code, KalmoWord payload);

} // namespace dovra
