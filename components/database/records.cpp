// Making and releasing records, payloads, samples, items and queries.
#include <cstdlib>
#include <cstring>
#include <new>

#include "database_state.h"
#include "wide_text.h"

namespace database {

// Makes, finds and releases the Database's records, payloads, items and queries, whose state hangs
// on the component as private data. A record owns its payload; an item only points to its query
// and record, so releasing items or a query leaves the records alone. Each item is entered twice,
// in state.items by handle and in its query's result vector, and addItem, removeItemAt and
// releaseQuery keep the two in step. Makers return null when memory runs out and undo what they
// had begun.
DatabaseState* stateOfComponent(Performer* component) {
    return component != nullptr
               ? reinterpret_cast<DatabaseState*>(componentGetPrivateData(component))
               : nullptr;
}

// Goes from the performer to its component, so performers of one component get the same state.
DatabaseState* stateOf(Performer* performer) {
    return performer != nullptr ? stateOfComponent(componentGetComponent(performer)) : nullptr;
}

// Items and queries draw from one number space, so a handle in use names one or the other. The
// test sees only what has been entered in the maps; a handle must be entered before it counts as
// taken.
KalmoWord newHandle(DatabaseState& state) {
    return state.handles.next([&](KalmoWord candidate) {
        return state.items.count(candidate) != 0 || state.queries.count(candidate) != 0;
    });
}

Item* findItem(DatabaseState& state, KalmoWord handle) {
    const auto found = state.items.find(handle);
    return found != state.items.end() ? found->second : nullptr;
}

Query* findQuery(DatabaseState& state, KalmoWord handle) {
    const auto found = state.queries.find(handle);
    return found != state.queries.end() ? found->second : nullptr;
}

// Null for an unknown kind, and also when the list itself has not been set, so callers check the
// result.
List* recordsOfKind(DatabaseState& state, int kind) {
    return kind == recordKindMap   ? state.mapRecords
           : kind == recordKindLai ? state.laiRecords
           : kind == recordKindGpx ? state.gpxRecords
                                   : nullptr;
}

List* queriesOfKind(DatabaseState& state, int kind) {
    return kind == recordKindMap   ? state.mapQueries
           : kind == recordKindLai ? state.laiQueries
           : kind == recordKindGpx ? state.gpxQueries
                                   : nullptr;
}

// Takes the payload pointer as it is; its type must fit kind, because releaseRecord casts by kind.
// On null the payload still belongs to the caller. The record is put in no list here.
Record* makeRecord(DatabaseState& state, int kind, void* payload) {
    auto* record = static_cast<Record*>(std::calloc(1, sizeof(Record)));
    if (record == nullptr) return nullptr;
    record->identity = state.recordIdentities.next([&](KalmoWord candidate) {
        // An identity is unique across the three tables together, so the search covers the lists
        // of each kind.
        for (int k : {recordKindMap, recordKindLai, recordKindGpx}) {
            List* list = recordsOfKind(state, k);
            for (ListIndex i = list ? listCreateIndex(list, 1) : nullptr; i != nullptr;
                 listIndexInc(&i)) {
                if (reinterpret_cast<Record*>(listAt(list, i))->identity == candidate) return true;
            }
        }
        return false;
    });
    getLocalTime(&record->created);
    record->modified = record->created;
    record->kind = kind;
    record->payload = payload;
    return record;
}

// Also takes a half-built payload from makeMapPayload: calloc left the unset pointers null, which
// free and the check of the list accept.
void releaseMapPayload(MapPayload* payload) {
    if (payload == nullptr) return;
    std::free(payload->name);
    std::free(payload->source);
    if (List* samples = payload->calibrationSamples) {
        // This empties the list but leaves the list object, which listDelete then takes.
        releaseSampleList(samples);
        listDelete(samples);
    }
    releaseImage(payload->picture);
    std::free(payload);
}

namespace {

void releaseGpxRowPayload(GpxRowPayload* payload) {
    if (payload == nullptr) return;
    std::free(payload->name);
    std::free(payload->path);
    std::free(payload);
}

void releaseLaiPayload(LaiPayload* payload) {
    if (payload == nullptr) return;
    std::free(payload->position);
    std::free(payload);
}

} // namespace

// The payload has to go before the record that holds the pointer to it. For a kind outside the
// three, only the record itself is freed.
void releaseRecord(Record* record) {
    if (record == nullptr) return;
    if (record->kind == recordKindMap) {
        releaseMapPayload(static_cast<MapPayload*>(record->payload));
    } else if (record->kind == recordKindLai) {
        releaseLaiPayload(static_cast<LaiPayload*>(record->payload));
    } else if (record->kind == recordKindGpx) {
        releaseGpxRowPayload(static_cast<GpxRowPayload*>(record->payload));
    }
    std::free(record);
}

// name, source and the sample list are made here; the picture is taken over from the caller.
MapPayload* makeMapPayload(const char* source, const char* path, Image* picture) {
    auto* payload = static_cast<MapPayload*>(std::calloc(1, sizeof(MapPayload)));
    if (payload == nullptr) return nullptr;
    payload->name = mapNameOfPath(path);
    payload->source = collect(source);
    payload->calibrationSamples = listGenerate(0, nullptr);
    if (payload->name == nullptr || payload->source == nullptr ||
        payload->calibrationSamples == nullptr) {
        releaseMapPayload(payload);
        return nullptr;
    }
    // Assigned only after the allocations have succeeded, so the failure path above does not
    // release the caller's picture.
    payload->picture = picture;
    return payload;
}

LaiPayload* makeLaiPayload() {
    auto* payload = static_cast<LaiPayload*>(std::calloc(1, sizeof(LaiPayload)));
    if (payload == nullptr) return nullptr;
    payload->position =
        static_cast<GeometryPointRecord*>(std::calloc(1, sizeof(GeometryPointRecord)));
    if (payload->position == nullptr) {
        std::free(payload);
        return nullptr;
    }
    // Zeroed memory is not yet a geometry object: kind and type are set first, then the two
    // coordinates, which start at 0,0.
    geometryInitObject(&payload->position->header, geometryKindPoint, geometryTypeWorld);
    geometrySetScalar(&payload->position->header, 0, 0);
    geometrySetScalar(&payload->position->header, 1, 0);
    return payload;
}

// Does not check whether the query already has an item for the record; findItemOfRecord answers
// that.
Item* addItem(DatabaseState& state, Query* query, Record* record) {
    auto* item = static_cast<Item*>(std::calloc(1, sizeof(Item)));
    if (item == nullptr) return nullptr;
    item->handle = newHandle(state);
    item->query = query;
    item->record = record;
    try {
        state.items.emplace(item->handle, item);
    } catch (const std::bad_alloc&) {
        std::free(item);
        return nullptr;
    }
    const int before = vectorSize(query->result);
    vectorAppend(query->result, reinterpret_cast<KalmoWord>(item));
    // vectorAppend's outcome is read from the size: unchanged means the item was not stored, so
    // its map entry is taken back before the item is freed.
    if (vectorSize(query->result) == before) {
        state.items.erase(item->handle);
        std::free(item);
        return nullptr;
    }
    ++query->count;
    return item;
}

// Compares record pointers, not contents. Gives the position that removeItemAt expects, or -1.
int findItemOfRecord(Query* query, Record* record) {
    const int size = vectorSize(query->result);
    for (int i = 0; i < size; ++i) {
        if (reinterpret_cast<Item*>(vectorAt(query->result, i))->record == record) return i;
    }
    return -1;
}

void removeItemAt(DatabaseState& state, Query* query, int position) {
    auto* item = reinterpret_cast<Item*>(vectorAt(query->result, position));
    if (item == nullptr) return;
    vectorRemove(query->result, position);
    --query->count;
    // The handle is read from the item, so the map entry has to go before the free.
    state.items.erase(item->handle);
    std::free(item);
}

// Frees the query's items along with it. The lists of queriesOfKind are not touched here, so a
// query still in one of them would leave a dangling entry.
void releaseQuery(DatabaseState& state, Query* query) {
    if (query == nullptr) return;
    if (query->result != nullptr) {
        const int size = vectorSize(query->result);
        for (int i = 0; i < size; ++i) {
            auto* item = reinterpret_cast<Item*>(vectorAt(query->result, i));
            state.items.erase(item->handle);
            std::free(item);
        }
        vectorDelete(query->result);
    }
    state.queries.erase(query->handle);
    // delete, not free: unlike records and items, a query is a C++ object made with new.
    delete query;
}

} // namespace database
