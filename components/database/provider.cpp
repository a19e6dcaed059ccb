// The provider handlers of the sharing interaction: queries, access, modify, delete, compare.
#include <cstdlib>
#include <cstring>
#include <new>

#include "database_lock.h"
#include "database_operations.h"
#include "gpx_rows.h"
#include "provider.h"
#include "wide_text.h"

namespace database {
namespace {

// Goes with data that still belongs to the record, so a user can call the release routine it was
// given without asking who owns the data.
void releaseNothing(void*) {}

// Frees the texts up to the first null entry, then the array. That also suits an array that
// calibrationTexts filled only in part.
void releaseTextArray(void* data) {
    auto** texts = static_cast<char16_t**>(data);
    if (texts == nullptr) return;
    for (char16_t** text = texts; *text != nullptr; ++text) std::free(*text);
    std::free(texts);
}

// A new array of one text per sample and a null entry; its size through *size.
char16_t** calibrationTexts(const MapPayload& map, MapSelection selection, int* size) {
    List* samples = map.calibrationSamples;
    const int count = samples != nullptr ? listLen(samples) : 0;
    // Zeroed, with one entry to spare: the spare one ends the array, and the entries not yet
    // filled stop releaseTextArray early when a later text fails.
    auto** texts = static_cast<char16_t**>(
        std::calloc(static_cast<std::size_t>(count) + 1, sizeof(char16_t*)));
    if (texts == nullptr) return nullptr;
    int n = 0;
    for (ListIndex i = count > 0 ? listCreateIndex(samples, 1) : nullptr; i != nullptr;
         listIndexInc(&i)) {
        const auto* sample = reinterpret_cast<const CalibrationSample*>(listAt(samples, i));
        char16_t* text = nullptr;
        switch (selection) {
        case MapSelection::calibrationMapX:
            text = pixelText(geometryGetScalar(&sample->mapPoint.header, 0));
            break;
        case MapSelection::calibrationMapY:
            text = pixelText(geometryGetScalar(&sample->mapPoint.header, 1));
            break;
        case MapSelection::calibrationWorldX:
            text = longitudeText(geometryGetScalar(&sample->worldPoint.header, 0));
            break;
        // accessLocked sends here whatever selection it does not serve itself, so anything but the
        // three cases above is answered with the world point's second scalar.
        default: text = latitudeText(geometryGetScalar(&sample->worldPoint.header, 1)); break;
        }
        // One text that cannot be made gives up the whole array, since a null in the middle would
        // read as its end.
        if (text == nullptr) {
            releaseTextArray(texts);
            return nullptr;
        }
        texts[n++] = text;
    }
    *size = (count + 1) * static_cast<int>(sizeof(char16_t*));
    return texts;
}

// Builds the query in steps that can each be undone: registered under its handle, filled with
// items, and only then listed among the queries of its kind. notifyLocked walks that list, so it
// never meets a query that is half filled. The caller holds the lock.
int openLocked(DatabaseState& state, Performer* user, ParsedQuery& parsed, KalmoWord* handle,
               KalmoWord** items, int* count) {
    // A table that is neither map nor gpx is taken as LAI.
    const int kind = parsed.table == TableKind::map   ? recordKindMap
                     : parsed.table == TableKind::gpx ? recordKindGpx
                                                      : recordKindLai;
    auto* query = new (std::nothrow) Query{};
    if (query == nullptr) return kalmoFailed;
    query->kind = kind;
    query->user = user;
    query->hasSelect = parsed.hasSelect;
    query->select = std::move(parsed.select);
    query->hasFilter = parsed.hasFilter;
    query->filter = std::move(parsed.filter);
    query->result = vectorGenerate(0, nullptr);
    query->handle = newHandle(state);
    bool registered = false;
    // Growing the table of queries can throw; caught here, the query and its vector are still
    // freed below.
    try {
        registered = query->result != nullptr && state.queries.emplace(query->handle, query).second;
    } catch (const std::bad_alloc&) {}
    // The query is not in state.queries yet, so it is taken apart by hand; later failures go
    // through releaseQuery.
    if (!registered) {
        if (query->result != nullptr) vectorDelete(query->result);
        delete query;
        return kalmoFailed;
    }
    List* records = recordsOfKind(state, kind);
    for (ListIndex i = listCreateIndex(records, 1); i != nullptr; listIndexInc(&i)) {
        auto* record = reinterpret_cast<Record*>(listAt(records, i));
        // Without a filter, every record present becomes an item. Records that enter later reach
        // such a query only when they are gpx rows, see notifyLocked.
        if (query->hasFilter && !recordAccepted(state, *query, record)) continue;
        if (addItem(state, query, record) == nullptr) {
            // Read before releaseQuery, after which the query must not be touched. The flag
            // decides which failure the user sees.
            const bool filtered = query->hasFilter;
            releaseQuery(state, query);
            return filtered ? kalmoNotFound : kalmoFailed;
        }
    }
    KalmoWord* array = nullptr;
    // With no items the array stays null and the count is 0, which is still a successful open.
    if (query->count > 0) {
        array = static_cast<KalmoWord*>(
            std::malloc(static_cast<std::size_t>(query->count) * sizeof(KalmoWord)));
        if (array == nullptr) {
            releaseQuery(state, query);
            return kalmoFailed;
        }
        for (int i = 0; i < query->count; ++i) {
            array[i] = reinterpret_cast<Item*>(vectorAt(query->result, i))->handle;
        }
    }
    // Listing comes last of the steps that can fail, so no failure has to take the query out of
    // the list again.
    if (!listAdd(queriesOfKind(state, kind), 0, reinterpret_cast<KalmoWord>(query))) {
        std::free(array);
        releaseQuery(state, query);
        return kalmoFailed;
    }
    // Results are written only once nothing can fail any more. Each of the three is optional; an
    // array that is passed out belongs to the caller.
    if (handle != nullptr) *handle = query->handle;
    if (items != nullptr) {
        *items = array;
    } else {
        std::free(array);
    }
    if (count != nullptr) *count = query->count;
    return kalmoOk;
}

// The body's result on the item behind the handle, with the state locked; kalmoOk without a
// state or such an item.
template <typename Body>
int onItem(Performer* provider, KalmoWord itemHandle, Body body) {
    DatabaseState* state = stateOf(provider);
    if (state == nullptr) return kalmoOk;
    StateLock hold(*state);
    // Looked up with the lock already held, so the item is valid when body starts. A body that
    // notifies queries cannot count on it afterwards, because handlers may remove items.
    Item* item = findItem(*state, itemHandle);
    if (item == nullptr) return kalmoOk;
    return body(*state, *item);
}

void releaseText(void* data) { std::free(data); }

// A new copy of the map's projection, "" for none.
char* projectionText(const DatabaseState& state, const Record& record, int* size) {
    const auto known = state.projections.find(record.identity);
    const char* projection = known != state.projections.end() ? known->second.c_str() : "";
    char* text = strdup(projection);
    // The size includes the ending zero byte, so "abc" gives 4. When the copy fails, the size
    // keeps the 0 that accessHandler put there.
    if (text != nullptr) *size = static_cast<int>(std::strlen(text) + 1);
    return text;
}

// What the item serves, by its query's select; *data and *size are cleared already.
int accessLocked(const DatabaseState& state, const Item& item, void** data, int* size,
                 DatabaseReleaseRoutine* release) {
    // Payloads and names are handed out as pointers into the record, with releaseNothing, and are
    // good only while the record lives. Projection and calibration texts are fresh copies that the
    // user has to release. A copy that cannot be made leaves null and 0, still with kalmoOk.
    Record* record = item.record;
    // The query's select plays no part for an LAI record: the whole payload is served.
    if (record->kind == recordKindLai) {
        *data = record->payload;
        *size = static_cast<int>(sizeof(LaiPayload));
        if (release != nullptr) *release = releaseNothing;
        return kalmoOk;
    }
    if (record->kind == recordKindGpx) {
        auto* row = static_cast<GpxRowPayload*>(record->payload);
        const MapSelection selection = mapSelectionOf(item.query->hasSelect, item.query->select);
        if (selection == MapSelection::payload) {
            *data = row;
            *size = static_cast<int>(sizeof(GpxRowPayload));
        } else if (selection == MapSelection::name) {
            *data = row->name;
            *size = static_cast<int>((wideLength(row->name) + 1) * sizeof(char16_t));
        } else {
            // A gpx row has only a payload and a name to serve; other selections leave the data
            // null and the size 0.
            return kalmoOk;
        }
        if (release != nullptr) *release = releaseNothing;
        return kalmoOk;
    }
    auto* map = static_cast<MapPayload*>(record->payload);
    const MapSelection selection = mapSelectionOf(item.query->hasSelect, item.query->select);
    switch (selection) {
    case MapSelection::payload:
        *data = map;
        *size = static_cast<int>(sizeof(MapPayload));
        if (release != nullptr) *release = releaseNothing;
        break;
    // The size is in bytes with the ending zero: a name of five char16_t units gives (5 + 1) * 2 =
    // 12.
    case MapSelection::name:
        *data = map->name;
        *size = static_cast<int>((wideLength(map->name) + 1) * sizeof(char16_t));
        if (release != nullptr) *release = releaseNothing;
        break;
    case MapSelection::nothing: break;
    case MapSelection::projection:
        if (release == nullptr) break; // nobody could release the copy
        if (char* text = projectionText(state, *record, size)) {
            *data = text;
            *release = releaseText;
        }
        break;
    // The calibration selections, each answered with one text per sample.
    default:
        if (release == nullptr) break; // nobody could release the array
        if (char16_t** texts = calibrationTexts(*map, selection, size)) {
            *data = texts;
            *release = releaseTextArray;
        }
        break;
    }
    return kalmoOk;
}

// A calibration change of a map: told before and after the transformation is worked out again.
int modifyLocked(DatabaseState& state, Item& item, const char* text) {
    if (item.record->kind != recordKindMap) return kalmoOk;
    // Copied before the handlers run: the item and its record may both be gone afterwards, while
    // the identity can still be looked up.
    const KalmoWord identity = item.record->identity;
    notifyLocked(state, item.record, text, notificationChanging);
    // A handler may have deleted the map meanwhile.
    Record* record = findRecordLocked(state, recordKindMap, identity);
    if (record == nullptr) return kalmoOk;
    // Looked up after the handlers have run, so no iterator is held across them. A map without an
    // entry is calculated with an empty projection.
    const auto projection = state.projections.find(identity);
    calculateTransformation(
        static_cast<MapPayload*>(record->payload),
        projection != state.projections.end() ? projection->second : std::string());
    notifyLocked(state, record, text, notificationChanged);
    return kalmoOk;
}

// The item's record leaves its table, every query holding it is told, and its items go.
int deleteLocked(DatabaseState& state, Item& item) {
    // Taken out of the item first, because notifyLocked removes items of this record, this one
    // possibly among them.
    Record* record = item.record;
    List* records = recordsOfKind(state, record->kind);
    if (records == nullptr) return kalmoNotHandled;
    // Leaving the table comes before telling anyone. If a handler deletes the same record again,
    // the removal finds nothing and that call ends here, so the record is released only once.
    if (!listRemoveElement(records, reinterpret_cast<KalmoWord>(record))) return kalmoOk;
    // The record and its items are still alive here, so a handler can read what is leaving.
    notifyLocked(state, record, "", notificationLeft);
    state.projections.erase(record->identity);
    if (record->kind == recordKindGpx)
        queueGpxRowDeletion(state, *static_cast<GpxRowPayload*>(record->payload));
    // Items of queries that were not told (a handler closed or reshaped them) go as well, so
    // that no item outlives its record.
    for (int kind : {recordKindMap, recordKindLai, recordKindGpx}) {
        List* queries = queriesOfKind(state, kind);
        for (ListIndex i = listCreateIndex(queries, 1); i != nullptr; listIndexInc(&i)) {
            auto* query = reinterpret_cast<Query*>(listAt(queries, i));
            // Searched anew after each removal, since removing an item can shift the positions of
            // the others.
            for (int position = findItemOfRecord(query, record); position >= 0;
                 position = findItemOfRecord(query, record)) {
                removeItemAt(state, query, position);
            }
        }
    }
    // Last, because the steps above still read the record's identity and payload and compare items
    // with its address.
    releaseRecord(record);
    return kalmoOk;
}

} // namespace

int openHandler(Performer* provider, Performer* user, const char* specification, KalmoWord* handle,
                KalmoWord** items, int* count) {
    DatabaseState* state = stateOf(provider);
    // Cleared before the first return, so a failed open leaves no items and a count of 0. The
    // handle is written only on success.
    if (items != nullptr) *items = nullptr;
    if (count != nullptr) *count = 0;
    if (state == nullptr) return kalmoFailed;
    try {
        // Parsing needs no state, so it is done before the lock is taken, and a specification that
        // is refused never waits for it.
        ParsedQuery parsed = parseQuery(specification);
        if (parsed.status != kalmoOk) return parsed.status;
        StateLock hold(*state);
        return openLocked(*state, user, parsed, handle, items, count);
    } catch (...) {
        // No exception leaves the handler; the lock is released on the way out.
        return kalmoFailed;
    }
}

int closeHandler(Performer* provider, KalmoWord handle) {
    DatabaseState* state = stateOf(provider);
    if (state == nullptr) return kalmoOk;
    StateLock hold(*state);
    Query* query = findQuery(*state, handle);
    if (query == nullptr) return kalmoOk;
    // Unlisted before it is released, since the list holds a bare pointer that notifyLocked would
    // follow. Closing a handle a second time finds no query and gives kalmoOk.
    listRemoveElement(queriesOfKind(*state, query->kind), reinterpret_cast<KalmoWord>(query));
    releaseQuery(*state, query);
    return kalmoOk;
}

int accessHandler(Performer* provider, KalmoWord itemHandle, KalmoWord, KalmoWord dataAddress,
                  KalmoWord sizeAddress, KalmoWord releaseAddress) {
    auto* data = reinterpret_cast<void**>(dataAddress);
    auto* size = reinterpret_cast<int*>(sizeAddress);
    auto* release = reinterpret_cast<DatabaseReleaseRoutine*>(releaseAddress);
    // The data and its size are both required, while the release address may be null; copies are
    // then not served.
    if (data == nullptr || size == nullptr) return kalmoOk;
    *data = nullptr;
    *size = 0;
    // The results were cleared first, so a handle without an item gives kalmoOk with null data and
    // size 0.
    return onItem(provider, itemHandle, [=](DatabaseState& state, Item& item) {
        return accessLocked(state, item, data, size, release);
    });
}

// Gives kalmoOk whatever the handle, without looking at the state.
int getStatusHandler(Performer*, KalmoWord, KalmoWord) { return kalmoOk; }

int modifyHandler(Performer* provider, KalmoWord itemHandle, KalmoWord attribute, KalmoWord,
                  KalmoWord) {
    const char* text = reinterpret_cast<const char*>(attribute);
    // The attribute word carries the address of a text. Only "calibration" does anything; other
    // attributes are accepted and change nothing.
    if (text == nullptr || std::strcmp(text, "calibration") != 0) return kalmoOk;
    return onItem(provider, itemHandle, [text](DatabaseState& state, Item& item) {
        return modifyLocked(state, item, text);
    });
}

int deleteHandler(Performer* provider, KalmoWord itemHandle) {
    // deleteLocked runs as the body under the lock; once it has removed the record, the item
    // reference is dead.
    return onItem(provider, itemHandle, deleteLocked);
}

int compareHandler(Performer* provider, KalmoWord first, KalmoWord second) {
    DatabaseState* state = stateOf(provider);
    // With no state or a zero handle, the plain comparison at the end decides: 0 with 0 gives 1, 7
    // with 0 gives 0.
    if (state != nullptr && first != 0 && second != 0) {
        StateLock hold(*state);
        const Item* a = findItem(*state, first);
        const Item* b = findItem(*state, second);
        if (a != nullptr && b != nullptr) {
            if (a->record != b->record) return 0;
            // 1 is the same record within one query, 4 the same record seen through two queries.
            // Two different records gave 0 above.
            return a->query == b->query ? 1 : 4;
        }
    }
    // Handles that no longer name a live item still compare by value: they are never reused,
    // so a user can still match an item that just left with the entry it kept for it.
    return first == second ? 1 : 0;
}

} // namespace database
