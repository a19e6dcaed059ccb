// Nimbra, the positioning plug-in: the GPS receiver as the source of receiver records in
// the shell's passing instance, and the keeper of the serial settings in the profile.
#include <cstdlib>
#include <cstring>
#include <new>

#include "kalmo.h"
#include "nimbra_stack.h"
#include "orvik/config_keys.h"
#include "orvik/interactions.h"

namespace {

using nimbra::NimbraState;

// Keeps one NimbraState for a component, built by start and released by stop, and turns the
// shell's requests into calls on the stack it holds. The state hangs on the component's private
// data, where the configuration, source and persistence handlers look it up; null there means the
// component is not started. Settings from the configuration and from the profile both end in
// stackControl and are read back through stackGetControl. The binding table at the end joins the
// handlers to their interactions.
const char persistenceName[] = "nimbraPersistence";
const char controlKey[] = "control";

NimbraState* stateOfComponent(Performer* component) {
    return reinterpret_cast<NimbraState*>(componentGetPrivateData(component));
}

NimbraState* stateOfPerformer(Performer* performer) {
    return stateOfComponent(componentGetComponent(performer));
}

// ---- control and configuration --------------------------------------------------------

int start(Performer* component) {
    // A second start is refused while a state exists; replacing it would leave the running stack
    // without an owner.
    if (stateOfComponent(component)) return kalmoUnavailable;
    auto* state = new (std::nothrow) NimbraState;
    if (!state) return kalmoFailed;
    state->component = component;
    // On failure buildStack has already torn down what it made, so deleting the state is all that
    // is left to do.
    if (nimbra::buildStack(state) != kalmoOk) {
        delete state;
        return kalmoFailed;
    }
    // Published after the stack is complete, so a handler that finds a state finds all its
    // performers registered.
    componentSetPrivateData(component, reinterpret_cast<KalmoWord>(state));
    return kalmoOk;
}

int stop(Performer* component) {
    NimbraState* state = stateOfComponent(component);
    if (!state) return kalmoOk;
    // The stack goes first, because its stages and performers point into the state that is deleted
    // below.
    nimbra::tearDownStack(state);
    componentSetPrivateData(component, 0);
    delete state;
    return kalmoOk;
}

// The control key's value is a pointer to text carried in a word, with null read as empty text.
// Other keys, and any key before start, fall through to the component's own configuration.
int putConfig(Performer* component, const char* key, KalmoWord value) {
    NimbraState* state = stateOfComponent(component);
    if (state && key && !std::strcmp(key, orvik::config::nimbraControl))
        return nimbra::stackControl(state, value ? reinterpret_cast<const char*>(value) : "");
    return componentPutConfig(component, key, value);
}

KalmoWord getConfig(Performer* component, const char* key) {
    NimbraState* state = stateOfComponent(component);
    if (state && key && !std::strcmp(key, orvik::config::nimbraReceiverStatus))
        return reinterpret_cast<KalmoWord>(state->status.reader());
    if (state && key && !std::strcmp(key, orvik::config::nimbraControl)) {
        char* text = nullptr;
        if (nimbra::stackGetControl(state, &text) != kalmoOk || !text) return 0;
        // The answer is copied into the state so that the returned pointer outlives this call. It
        // holds until the next request for this key or until stop, so a caller who needs it longer
        // must copy it.
        state->controlAnswer = text;
        std::free(text);
        return reinterpret_cast<KalmoWord>(state->controlAnswer.c_str());
    }
    return componentGetConfig(component, 0, key);
}

// ---- the source in the shell's passing instance ----------------------------------------

int openSource(Performer* performer, const char*, KalmoWord* handle) {
    NimbraState* state = stateOfPerformer(performer);
    if (!state) return kalmoFailed;
    // One open at a time: the stack has a single set of stages, which a second user's close would
    // stop for the first.
    if (state->open) return kalmoUnavailable;
    // The specification ("positioning:/position") names the only thing there is.
    const int result = nimbra::stackOpen(state, handle);
    state->open = true;
    return result;
}

int closeSource(Performer* performer, KalmoWord handle) {
    NimbraState* state = stateOfPerformer(performer);
    if (!state || !state->open) return kalmoOk;
    const int result = nimbra::stackClose(state, handle);
    state->open = false;
    return result;
}

// Accepts and ignores the text; settings reach the stack through putConfig and restore instead.
int controlSource(Performer*, KalmoWord, const char*) { return kalmoOk; }

int getControlSource(Performer*, KalmoWord, char** text) {
    if (text) *text = nullptr;
    return kalmoOk;
}

int getStatusSource(Performer*, KalmoWord, KalmoWord*) { return kalmoOk; }

int ignorePipe(Performer*, KalmoWord, const void*, int) { return kalmoOk; }

// ---- persistence --------------------------------------------------------------------------

int save(Performer* performer, char** text) {
    NimbraState* state = stateOfPerformer(performer);
    if (!state) return kalmoFailed;
    char* settings = nullptr;
    const int result = nimbra::stackGetControl(state, &settings);
    if (result != kalmoOk) return result;
    Buffer* buffer = bufferGenerate();
    // Builds "control=<settings>" and its closing zero. The 8 is the length of "control=" without
    // its zero, and the last append copies the one zero byte of "". The name must stay equal to
    // controlKey, which restore compares with.
    const bool built = buffer && settings && bufferAppend(buffer, "control=", 8) &&
                       bufferAppend(buffer, settings, static_cast<int>(std::strlen(settings))) &&
                       bufferAppend(buffer, "", 1);
    std::free(settings);
    if (!built) {
        bufferDelete(buffer);
        return kalmoFailed;
    }
    int length = 0;
    *text = bufferUnlink(buffer, &length);
    bufferDelete(buffer);
    return kalmoOk;
}

int restore(Performer* performer, const char* text) {
    NimbraState* state = stateOfPerformer(performer);
    // Nothing to restore counts as success, and so does a component not yet started, whose
    // settings are then not applied.
    if (!state || !text) return kalmoOk;
    char* name = nullptr;
    char* value = nullptr;
    // Reads the first item of the text, which is all that save writes.
    const char* next = parseAttributeValueItem(text, nullptr, "\n", &name, &value);
    int result = kalmoOk;
    if (next && name && !std::strcmp(name, controlKey))
        result = nimbra::stackControl(state, value ? value : "");
    // Freed after stackControl, which reads the text that value points to.
    std::free(name);
    std::free(value);
    return result;
}

// ---- joining -------------------------------------------------------------------------------

constexpr orvik::ControlEntries controlEntries{start, stop, putConfig, getConfig};
// Nimbra is no sink; records offered to it are ignored.
constexpr orvik::PassingHandlers passingHandlers{
    openSource,      closeSource, controlSource,         getControlSource,
    getStatusSource, ignorePipe,  orvik::ignoreBroadcast};

// One table serves both joining and the question whether the component may be destroyed, so an
// interaction added here takes part in both. Logging has no handlers to bind; the stack looks up
// the component's performer there when it has a problem to report.
constexpr orvik::InteractionBinding bindings[] = {
    {"componentCtrlAndConf", &orvik::bindControl<controlEntries>},
    {"logging", nullptr},
    {"eventDistribution", &orvik::bindEventHandler<orvik::ignoreEvent>},
    {"dataTransportByPassing", &orvik::bindPassing<passingHandlers>},
    {"persistence", &orvik::bindPersistence<persistenceName, save, restore>},
};

} // namespace

KALMO_API Performer* generateComponent(InteractionInstance* controlInstance) {
    return createComponent(controlInstance, &orvik::joinByTable<bindings>,
                           &orvik::allowDestructionByTable<bindings>);
}

KALMO_API int deleteComponent(Performer* component) { return destroyComponent(component); }
