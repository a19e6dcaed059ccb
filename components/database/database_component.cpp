// The Database plug-in: the provider of "database:" queries over the map records and the LAI
// record, the sink of positions, the handler of load-map requests and the keeper of the maps
// in the profile.
#include <cstdlib>
#include <cstring>
#include <new>

#include "database_lock.h"
#include "orvik/config_keys.h"
#include "orvik/interactions.h"
#include "database_operations.h"
#include "gpx_rows.h"
#include "persisted_text.h"
#include "position.h"
#include "provider.h"
#include "track_keeping.h"

namespace database {
namespace {

// A named array rather than a literal, because it is passed as a template argument to
// bindPersistence and a string literal can't be one.
const char persistenceName[] = "databasePersistence";
const char positionSource[] = "positioning:/position";

// Deletes the lists themselves, not the records or queries in them, so stop empties them first.
// Null entries are skipped because start may give up after only some lists were made.
void releaseLists(DatabaseState* state) {
    for (List* list : {state->mapRecords, state->laiRecords, state->mapQueries, state->laiQueries,
                       state->gpxRecords, state->gpxQueries}) {
        if (list != nullptr) listDelete(list);
    }
}

// Shared by stop and by a start that fails halfway. The state must no longer be reachable and its
// lock must not be held, since the mutex may be deleted here and the state always is.
void releaseState(DatabaseState* state) {
    stopGpxRowChanges(*state);
    releaseTrackKeeping(state->tracks);
    // A mutex borrowed from the sharing instance has ownLock false and is left to that instance.
    if (state->ownLock) deleteMutex(state->lock);
    releaseLists(state);
    delete state;
}

// ---- control and configuration ----------------------------------------------------------

int start(Performer* component) {
    // A second start without a stop between is refused, so existing records and queries are never
    // replaced.
    if (stateOfComponent(component) != nullptr) return kalmoUnavailable;
    auto* state = new (std::nothrow) DatabaseState;
    if (state == nullptr) return kalmoFailed;
    state->component = component;
    // The results of these calls are not checked one by one; a single condition further down tests
    // all six lists, the lock and the track keeping together.
    state->mapRecords = listGenerate(0, nullptr);
    state->laiRecords = listGenerate(0, nullptr);
    state->mapQueries = listGenerate(0, nullptr);
    state->laiQueries = listGenerate(0, nullptr);
    state->gpxRecords = listGenerate(0, nullptr);
    state->gpxQueries = listGenerate(0, nullptr);
    state->tracks = makeTrackKeeping();
    const ComponentRecord* owner = componentRecordOf(component);
    if (owner != nullptr && owner->sharingPerformer != nullptr &&
        owner->sharingPerformer->instance != nullptr) {
        // Using the sharing instance's own mutex lets the sharing handlers, which already run
        // under it, and the other entries exclude each other.
        state->lock = owner->sharingPerformer->instance->mutex;
    } else {
        state->lock = createMutex();
        state->ownLock = true;
    }
    // The && chain stops at the first null, so the row changes start only once the lists, lock and
    // track keeping exist, and the payload is made only if they started. Any failure ends as a
    // null lai and takes the single cleanup path below.
    LaiPayload* lai = state->mapRecords && state->laiRecords && state->mapQueries &&
                              state->laiQueries && state->gpxRecords && state->gpxQueries &&
                              state->lock && state->tracks && startGpxRowChanges(*state)
                          ? makeLaiPayload()
                          : nullptr;
    Record* record = lai != nullptr ? makeRecord(*state, recordKindLai, lai) : nullptr;
    // The LAI record goes in before the state is attached to the component, so whoever finds the
    // state also finds this record.
    if (record == nullptr || !listAdd(state->laiRecords, 0, reinterpret_cast<KalmoWord>(record))) {
        if (record != nullptr) {
            releaseRecord(record);
        } else if (lai != nullptr) {
            // No record took the payload over, so it and its position are freed by hand. Once a
            // record exists, releaseRecord is used instead.
            std::free(lai->position);
            std::free(lai);
        }
        releaseState(state);
        return kalmoFailed;
    }
    // From here stateOfComponent finds the state. It is attached before the channel opens, so a
    // position that arrives at once already has a state to go to.
    componentSetPrivateData(component, reinterpret_cast<KalmoWord>(state));
    // Outside the lock: the passing mutex comes first.
    KalmoWord channel = 0;
    const int opened = componentDataTransportByPassingOpen(component, positionSource, &channel);
    if (opened == kalmoOk) {
        state->positionChannel = channel;
        state->channelOpen = true;
    }
    return opened;
}

// Can be called again after success: the state is gone by then and the call returns kalmoOk.
int stop(Performer* component) {
    DatabaseState* state = stateOfComponent(component);
    if (state == nullptr) return kalmoOk;
    // False when the open in start did not succeed, so only a channel that was really opened is
    // closed.
    if (state->channelOpen) {
        // Outside the lock: the source may wait for its forwarder, which may wait for it.
        const int closed = componentDataTransportByPassingClose(component, state->positionChannel);
        // A refused close leaves the state, its lists and channelOpen untouched, so stop can be
        // tried again.
        if (closed != kalmoOk) return closed;
        state->channelOpen = false;
    }
    // The rows' deletions still reach the tracks before they go.
    stopGpxRowChanges(*state);
    {
        StateLock hold(*state);
        componentSetPrivateData(component, 0);
        // Queries left open go too: without the state no handler can reach them any more.
        for (List* queries : {state->mapQueries, state->laiQueries, state->gpxQueries}) {
            // List positions count from 1, so taking the first entry until the list is empty
            // reaches every one without an index that shifts as entries go.
            while (!listIsEmpty(queries)) {
                auto* query =
                    reinterpret_cast<Query*>(listAt(queries, listCreateIndex(queries, 1)));
                listRemove(queries, 1);
                releaseQuery(*state, query);
            }
        }
        for (List* records : {state->mapRecords, state->laiRecords, state->gpxRecords}) {
            while (!listIsEmpty(records)) {
                releaseRecord(
                    reinterpret_cast<Record*>(listAt(records, listCreateIndex(records, 1))));
                listRemove(records, 1);
            }
        }
    }
    // Comes after the block above so that the StateLock has let go of the mutex before the state
    // and possibly the mutex are deleted.
    releaseState(state);
    return kalmoOk;
}

// The GPX rows are offered the key first, then the tracks, and what neither takes goes to the
// framework's own store. Only a change to a track setting brings the rows up to date here.
int putConfig(Performer* component, const char* key, KalmoWord value) {
    DatabaseState* state = stateOfComponent(component);
    if (state != nullptr && putGpxRowConfig(*state, key, value)) return kalmoOk;
    if (state != nullptr && putTrackConfig(*state->tracks, key, value)) {
        syncGpxRows(*state, component);
        return kalmoOk;
    }
    return componentPutConfig(component, key, value);
}

KalmoWord getConfig(Performer* component, const char* key) {
    namespace config = orvik::config;
    if (DatabaseState* state = stateOfComponent(component)) {
        KalmoWord value = 0;
        // A true result means the key belongs to the tracks, so its value is returned even when it
        // is 0.
        if (getTrackConfig(*state->tracks, key, &value)) return value;
    }
    if (key != nullptr && std::strcmp(key, config::databasePictureBudget) == 0) {
        DatabaseState* state = stateOfComponent(component);
        if (state == nullptr) return 0;
        StateLock hold(*state);
        // The caller gets the address of the number inside the state, not the number, and must not
        // free it. A budget of 0 or less reads as not set and gives 0.
        return state->pictureBudget > 0 ? reinterpret_cast<KalmoWord>(&state->pictureBudget) : 0;
    }
    // A pointer to member picks which of the three texts to read, so the state check, lock and
    // empty test are written once. It stays null for any other key, which goes to the framework.
    std::string DatabaseState::*text = nullptr;
    if (key != nullptr && std::strcmp(key, config::databaseUnavailableMaps) == 0)
        text = &DatabaseState::unavailableFiles;
    else if (key != nullptr && std::strcmp(key, config::databaseCalibrationFile) == 0)
        text = &DatabaseState::calibrationFile;
    else if (key != nullptr && std::strcmp(key, config::databaseCalibrationProblems) == 0)
        text = &DatabaseState::calibrationProblems;
    if (text == nullptr) return componentGetConfig(component, 0, key);
    DatabaseState* state = stateOfComponent(component);
    if (state == nullptr) return 0;
    StateLock hold(*state);
    const std::string& value = state->*text;
    return value.empty() ? 0 : reinterpret_cast<KalmoWord>(value.c_str());
}

// ---- events --------------------------------------------------------------------------------

int eventHandler(Performer* receiver, const Event* event) {
    // Other events are not errors for this handler; they are passed over with kalmoOk.
    if (event == nullptr || event->eventClass != eventClassOrvik || event->code != eventLoadMap)
        return kalmoOk;
    auto* request = reinterpret_cast<LoadMapRequest*>(event->payload);
    if (request == nullptr) return kalmoOk;
    Performer* component = componentGetComponent(receiver);
    DatabaseState* state = stateOfComponent(component);
    // Stays the answer when the component has no state, so the sender still gets a failure and its
    // signal.
    int result = kalmoFailed;
    if (state != nullptr) {
        const ApplicationValues values = readApplicationValues(component);
        {
            // Held just for the clearing and released before addMap, which decodes the picture
            // without the lock.
            StateLock hold(*state);
            state->calibrationProblems.clear();
        }
        ImageFailure failure{};
        // No samples are given, so the map gets the two default ones, and the picture is decoded
        // now, not merely checked.
        result = addMap(*state, values, request->kind, request->source, nullptr, true, nullptr,
                        nullptr, PictureLoading::decoded, &failure);
        request->pictureFailure = failure.cause;
        request->pictureWidth = failure.width;
        request->pictureHeight = failure.height;
    }
    // Every result field is written before the signal is set, because a sender waiting on it may
    // read the request as soon as it wakes. The handler itself returns kalmoOk; success or failure
    // of the load is in result.
    request->result = result;
    setSyncSignal(request->signal);
    return kalmoOk;
}

// ---- persistence -----------------------------------------------------------------------------

int saveHandler(Performer* participant, char** text) {
    if (text == nullptr) return kalmoFailed;
    DatabaseState* state = stateOf(participant);
    if (state == nullptr) {
        *text = static_cast<char*>(std::calloc(1, 1));
        // Without a state the saved text is an empty string, a single zero byte, not a failure.
        return *text != nullptr ? kalmoOk : kalmoFailed;
    }
    const int saved = saveText(*state, text);
    const std::string tracks = trackSettingsText(*state->tracks);
    if (saved != kalmoOk || tracks.empty()) return saved;
    const std::size_t length = std::strlen(*text);
    // Room for both texts and one terminator: with 40 characters saved and 12 of track settings,
    // 53 bytes, of which the last 13 are copied in from offset 40.
    char* longer = static_cast<char*>(std::realloc(*text, length + tracks.size() + 1));
    if (longer == nullptr) {
        // A failed realloc leaves the old block allocated, so it is freed here and the caller's
        // pointer cleared.
        std::free(*text);
        *text = nullptr;
        return kalmoFailed;
    }
    std::memcpy(longer + length, tracks.c_str(), tracks.size() + 1);
    *text = longer;
    return kalmoOk;
}

int restoreHandler(Performer* participant, const char* text) {
    Performer* component = componentGetComponent(participant);
    DatabaseState* state = stateOfComponent(component);
    if (state == nullptr) return kalmoOk;
    try {
        // Track settings come before the row sync, which then works from the restored values, and
        // the maps follow last.
        restoreTrackSettings(*state->tracks, text);
        syncGpxRows(*state, component);
        return restoreText(*state, readApplicationValues(component), text);
    } catch (...) {
        // An exception, such as a failed allocation, is turned into a result here instead of
        // passing into the framework that called.
        return kalmoFailed;
    }
}

// ---- joining -----------------------------------------------------------------------------------

int bindSharing(Performer& performer) {
    auto* data = static_cast<DataTransportBySharingPerformerData*>(performer.data);
    if (DataTransportBySharingProviderTable* provider =
            data != nullptr ? data->provider : nullptr) {
        provider->openHandler = openHandler;
        provider->closeHandler = closeHandler;
        provider->accessHandler = accessHandler;
        provider->getStatusHandler = getStatusHandler;
        provider->modifyHandler = modifyHandler;
        provider->deleteHandler = deleteHandler;
        provider->compareHandler = compareHandler;
        provider->broadcastHandler = orvik::ignoreBroadcast;
    }
    // A performer without data or a provider table gets no handlers, and that still counts as
    // bound.
    return kalmoOk;
}

constexpr orvik::ControlEntries controlEntries{start, stop, putConfig, getConfig};
// The Database is the sink of positions only.
constexpr orvik::PassingHandlers passingHandlers{
    nullptr, nullptr, nullptr, nullptr, nullptr, pipeHandler, orvik::ignoreBroadcast};

// Pairs each interaction's name with the function that installs its handlers; logging has none to
// install. The table is constexpr because generateComponent passes it as a template argument.
constexpr orvik::InteractionBinding bindings[] = {
    {"componentCtrlAndConf", &orvik::bindControl<controlEntries>},
    {"logging", nullptr},
    {"eventDistribution", &orvik::bindEventHandler<eventHandler>},
    {"dataTransportBySharing", &bindSharing},
    {"dataTransportByPassing", &orvik::bindPassing<passingHandlers>},
    {"persistence", &orvik::bindPersistence<persistenceName, saveHandler, restoreHandler>},
};

} // namespace
} // namespace database

KALMO_API Performer* generateComponent(InteractionInstance* controlInstance) {
    return orvik::createComponentByTable<database::bindings>(controlInstance);
}

KALMO_API int deleteComponent(Performer* component) {
    // A component still started gives its records back first.
    if (database::stateOfComponent(component) != nullptr) database::stop(component);
    return destroyComponent(component);
}
