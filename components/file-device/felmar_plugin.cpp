// Felmar, the file device: the persistence device that keeps the system's state in the
// profile file, and a participant with nothing of its own to save.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "atomic_file.h"
#include "kalmo.h"
#include "orvik/interactions.h"
#include "profile_format.h"

namespace {

const char persistenceName[] = "felmarPersistence";

// ---- control and configuration ----------------------------------------------------------

int start(Performer*) { return kalmoOk; }
int stop(Performer*) { return kalmoOk; }
int putConfig(Performer* component, const char* key, KalmoWord value) {
    componentPutConfig(component, key, value);
    return kalmoOk;
}
KalmoWord getConfig(Performer* component, const char* key) {
    return componentGetConfig(component, 0, key);
}

// ---- events and passing: Felmar takes part without acting -------------------------------

int openSource(Performer*, const char*, KalmoWord*) { return kalmoOk; }
int closeSource(Performer*, KalmoWord) { return kalmoOk; }
int controlSource(Performer*, KalmoWord, const char*) { return kalmoOk; }
int getSourceControl(Performer*, KalmoWord, char** controlText) {
    if (controlText != nullptr) *controlText = nullptr;
    return kalmoOk;
}
int getSourceStatus(Performer*, KalmoWord, KalmoWord*) { return kalmoOk; }

// ---- persistence ------------------------------------------------------------------------

int saveNothing(Performer*, char** text) {
    if (text != nullptr) *text = nullptr;
    return kalmoOk;
}
int restoreNothing(Performer*, const char*) { return kalmoOk; }

// The file path of a "file:" location, as a new ParsedURL; null for anything else.
ParsedURL* parseFileLocation(const char* location) {
    if (location == nullptr) return nullptr;
    ParsedURL* url = parseURL(location, nullptr, nullptr);
    if (url == nullptr) return nullptr;
    if (url->kind != urlKindFile || url->second == nullptr || url->second[0] == '\0') {
        deleteParsedURL(url);
        return nullptr;
    }
    return url;
}

struct SectionSet {
    const char* const* names;
    const char* const* texts;
    int count;
};

int writeSet(std::FILE* file, void* context) {
    const auto* set = static_cast<const SectionSet*>(context);
    return felmar::writeSections(file, set->names, set->texts, set->count);
}

int deviceWrite(Performer*, const char* location, const char* const* names,
                const char* const* texts, int count) {
    ParsedURL* url = parseFileLocation(location);
    if (url == nullptr) return kalmoInvalid;
    SectionSet set{names, texts, count};
    // Never truncated in place: a save that breaks off leaves the previous profile whole.
    const int status = felmar::replaceFile(url->second, writeSet, &set);
    // The shell tells the user why a save failed.
    const int cause = errno;
    deleteParsedURL(url);
    errno = cause;
    return status;
}

int deviceRead(Performer*, const char* location, char*** names, char*** texts, int* count) {
    if (names == nullptr || texts == nullptr || count == nullptr) return kalmoInvalid;
    ParsedURL* url = parseFileLocation(location);
    if (url == nullptr) return kalmoInvalid;
    std::FILE* file = std::fopen(url->second, "r");
    deleteParsedURL(url);
    if (file == nullptr) return kalmoNoSuchTable;
    const int status = felmar::readSections(file, names, texts, count);
    std::fclose(file);
    return status;
}

// ---- joining ----------------------------------------------------------------------------

// Felmar is the device as well as a participant.
int bindPersistence(Performer& performer) {
    orvik::bindPersistence<persistenceName, saveNothing, restoreNothing>(performer);
    auto* data = static_cast<PersistencePerformerData*>(performer.data);
    if (PersistenceDeviceTable* device = data != nullptr ? data->device : nullptr) {
        device->write = deviceWrite;
        device->read = deviceRead;
    }
    return kalmoOk;
}

constexpr orvik::ControlEntries controlEntries{start, stop, putConfig, getConfig};
// Felmar plays the source only, and answers without acting.
constexpr orvik::PassingHandlers passingHandlers{
    openSource,      closeSource, controlSource,         getSourceControl,
    getSourceStatus, nullptr,     orvik::ignoreBroadcast};

constexpr orvik::InteractionBinding bindings[] = {
    {"componentCtrlAndConf", &orvik::bindControl<controlEntries>},
    {"logging", nullptr},
    {"eventDistribution", &orvik::bindEventHandler<orvik::ignoreEvent>},
    {"dataTransportByPassing", &orvik::bindPassing<passingHandlers>},
    {"persistence", &bindPersistence},
};

} // namespace

KALMO_API Performer* generateComponent(InteractionInstance* instance) {
    return orvik::createComponentByTable<bindings>(instance);
}

KALMO_API int deleteComponent(Performer* component) { return destroyComponent(component); }
