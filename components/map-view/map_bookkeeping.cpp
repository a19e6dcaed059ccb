// The map and LAI queries on the Database and the entries the view keeps for their items.
#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "map_order.h"
#include "fitted_model.h"
#include "view_state.h"

namespace tavlo {
namespace {

// Turns the items of two Database queries into heap entries held by geometry lists, where an
// entry's address serves as its name in the list. Opening a query records its handle first and
// then adds an entry per item; later arrivals, changes and departures are matched to entries by
// item or by handle. Locks are taken in one order: the Database's mutex, then viewLock, then
// queueLock. The lists do not free entries, so code that takes one out also deletes it.
struct Access {
    void* data = nullptr;
    int size = 0;
    DatabaseReleaseRoutine release = nullptr;
};

// A successful call without data counts as a failure too, so callers may use access.data unchecked
// after true. Each success is to be paired with finish.
bool accessItem(ViewState& state, KalmoWord item, Access& access) {
    const int result = componentDataTransportBySharingAccess(
        state.component, item, 0, reinterpret_cast<KalmoWord>(&access.data),
        reinterpret_cast<KalmoWord>(&access.size), reinterpret_cast<KalmoWord>(&access.release));
    return result == 0 && access.data != nullptr;
}

void finish(Access& access) {
    if (access.release != nullptr && access.data != nullptr) access.release(access.data);
}

// Under DatabaseHold, taken before the access that gave the payload.
void copyPosition(LaiEntry& entry, LaiPayload* payload) {
    // The area is made a valid world point before the payload is looked at, so an entry without a
    // position still has a well-formed area to put in the list.
    geometryInitObject(&entry.area.header, geometryKindPoint, geometryTypeWorld);
    GeometryPointRecord* position = payload != nullptr ? payload->position : nullptr;
    if (position == nullptr) return;
    // The positioning thread stores these one scalar at a time.
    entry.area.scalars.wide[0] = std::atomic_ref<std::int64_t>(position->scalars.wide[0]).load();
    entry.area.scalars.wide[1] = std::atomic_ref<std::int64_t>(position->scalars.wide[1]).load();
}

void addLai(ViewState& state, KalmoWord item, LaiPayload* payload) {
    auto* entry = new (std::nothrow) LaiEntry;
    if (entry == nullptr) return;
    entry->item = item;
    copyPosition(*entry, payload);
    ViewLock lock(state);
    const KalmoWord name = reinterpret_cast<KalmoWord>(entry);
    // The entry needs both its area and its level in the list. If either step fails, the name is
    // removed before the entry is deleted, or the list would keep a dangling address.
    if (state.lais == nullptr || geometryListSetArea(state.lais, name, &entry->area.header) != 0 ||
        geometryListSetLevel(state.lais, name, 1, 0) != 0) {
        if (state.lais != nullptr) geometryListRemove(state.lais, name);
        delete entry;
    }
}

// Copies the names out and closes the iterator before returning, so callers can remove and delete
// entries while they loop. The pointers stay valid only while viewLock is held, and Entry must be
// the type the list was filled with.
template <typename Entry>
std::vector<Entry*> entriesOf(GeometryList* list) {
    std::vector<Entry*> entries;
    if (list == nullptr) return entries;
    GeometryListIterator* it = geometryListCreateIterator(list, nullptr, 0);
    if (it == nullptr) return entries;
    while (geometryListNextItem(it) != 0)
        entries.push_back(reinterpret_cast<Entry*>(geometryListGetName(it)));
    geometryListDeleteIterator(it);
    return entries;
}

int openQuery(ViewState& state, orvik::ConfigKey key, bool map) {
    const char* specification = reinterpret_cast<const char*>(readKey(state, key));
    // A missing specification means there is no query to open and is reported as success.
    if (specification == nullptr) return 0;
    int result = 0;
    bool listed = false;
    {
        // From the open to the last entry listed: a record that leaves meanwhile would find
        // neither the query known nor its entry there.
        DatabaseHold database(state);
        KalmoWord handle = -1;
        KalmoWord* items = nullptr;
        int count = 0;
        if (componentDataTransportBySharingOpen(state.component, specification, &handle, &items,
                                                &count) != 0) {
            std::free(items);
            return kalmoNotFound;
        }
        {
            ViewLock lock(state);
            // The handle is written under both locks, so a reader holding either one sees a whole
            // value. It is set before the first item is added, so takeLeftEntry can already
            // recognise the query.
            lockMutex(state.queueLock);
            (map ? state.mapQuery : state.laiQuery) = handle;
            unlockMutex(state.queueLock);
        }
        for (int i = 0; i < count && items != nullptr; ++i) {
            Access access;
            if (!accessItem(state, items[i], access)) {
                // One item that cannot be accessed ends the listing with an error. Entries added
                // before it stay, and the query remains open under its stored handle.
                result = kalmoNotFound;
                break;
            }
            if (map)
                listed = addMap(state, items[i], static_cast<MapPayload*>(access.data)) || listed;
            else addLai(state, items[i], static_cast<LaiPayload*>(access.data));
            finish(access);
        }
        std::free(items);
    }
    // Drawing is requested once for the whole batch, after the Database's mutex is free again, and
    // only if at least one map was added.
    if (listed) {
        requestRedraw(state);
        showFullViewSource(state);
    }
    return result;
}

// Takes the entry of the item out of the list and releases it; whether it was there. Under
// viewLock.
bool takeMapEntry(ViewState& state, GeometryList* list, KalmoWord item) {
    for (MapEntry* entry : entriesOf<MapEntry>(list)) {
        if (entry->item != item) continue;
        geometryListRemove(list, reinterpret_cast<KalmoWord>(entry));
        // Whatever else refers to the entry is cleared before the delete: the front map pointer,
        // the scaled picture and the cached picture under its key. Key 0 means that the entry
        // never got one.
        if (state.frontMap == entry) state.frontMap = nullptr;
        releaseScaledPicture(*entry);
        if (state.pictures != nullptr && entry->pictureKey != 0)
            state.pictures->forget(entry->pictureKey);
        delete entry;
        return true;
    }
    return false;
}

bool takeLaiEntry(GeometryList* list, KalmoWord item) {
    for (LaiEntry* entry : entriesOf<LaiEntry>(list)) {
        if (entry->item != item) continue;
        geometryListRemove(list, reinterpret_cast<KalmoWord>(entry));
        delete entry;
        return true;
    }
    return false;
}

} // namespace

GeometryList* newLevels() { return geometryListCreate(tierCount); }

int openMapQuery(ViewState& state) { return openQuery(state, config::tavloMapSpec, true); }

int openLaiQuery(ViewState& state) { return openQuery(state, config::tavloLAISpec, false); }

// Closes the chosen queries. The handles are swapped for -1 under the locks and closed after both
// are released, because sharing calls are kept out of viewLock. A query that is not open is
// skipped, so calling twice does no harm.
void closeQueries(ViewState& state, bool map, bool lai) {
    KalmoWord mapQuery = -1, laiQuery = -1;
    {
        ViewLock lock(state);
        lockMutex(state.queueLock);
        if (map) {
            mapQuery = state.mapQuery;
            state.mapQuery = -1;
        }
        if (lai) {
            laiQuery = state.laiQuery;
            state.laiQuery = -1;
        }
        unlockMutex(state.queueLock);
    }
    if (mapQuery != -1) componentDataTransportBySharingClose(state.component, mapQuery);
    if (laiQuery != -1) componentDataTransportBySharingClose(state.component, laiQuery);
}

void deleteEntryLists(ViewState& state) {
    // The two release calls below take viewLock again, so it has to admit the thread that already
    // holds it.
    ViewLock lock(state);
    releaseAllMaps(state);
    releaseLaiList(state);
    geometryListDelete(state.maps);
    geometryListDelete(state.lais);
}

// Finds the mutex by way of the component's record, its sharing performer and that performer's
// instance. A gap anywhere in this chain hands a null mutex to MutexHold.
DatabaseHold::DatabaseHold(ViewState& state)
    : MutexHold([&state]() -> KalmoMutex* {
          const ComponentRecord* record = componentRecordOf(state.component);
          const Performer* sharing = record != nullptr ? record->sharingPerformer : nullptr;
          return sharing != nullptr && sharing->instance != nullptr ? sharing->instance->mutex
                                                                    : nullptr;
      }()) {}

// Returns true only when the entry ended up in the list; otherwise it is deleted here. Must be
// called without viewLock, since projectionOfMap makes sharing calls.
bool addMap(ViewState& state, KalmoWord item, MapPayload* payload) {
    if (payload == nullptr || payload->picture == nullptr) return false;
    auto* entry = new (std::nothrow) MapEntry;
    if (entry == nullptr) return false;
    entry->item = item;
    entry->payload = payload;
    entry->picture = payload->picture;
    entry->samples = payload->calibrationSamples;
    // Not yet in the list: nothing else sees the entry while its model is fitted.
    fitModel(*entry, projectionOfMap(state, item));
    bool added = false;
    {
        ViewLock lock(state);
        // Only pictures without a bitmap of their own get a key. Counting up before use makes the
        // first key 1 and leaves 0 free for "no key".
        if (entry->picture->bitmap == nullptr) entry->pictureKey = ++state.pictureKeys;
        const KalmoWord name = reinterpret_cast<KalmoWord>(entry);
        added =
            state.maps != nullptr &&
            geometryListSetArea(state.maps, name, &entry->picture->pictureRectangle.header) == 0 &&
            putInTier(state, *entry, tierNormal) == 0;
        // A failure may come after the area was set, so the name is taken out again before the
        // entry is deleted.
        if (!added && state.maps != nullptr) geometryListRemove(state.maps, name);
        // The saved order is applied on each arrival, because a map it places may only now be in
        // the list.
        if (added && !state.savedOrder.empty()) applySavedOrder(state);
    }
    if (!added) delete entry;
    return added;
}

void takeLeftEntry(ViewState& state, KalmoWord query, KalmoWord item) {
    // Closed queries are stored as -1, so without this test a handle of -1 would match one of
    // them.
    if (query == -1) return;
    ViewLock lock(state);
    if (query == state.mapQuery) {
        takeMapEntry(state, state.maps, item);
    } else if (query == state.laiQuery) {
        takeLaiEntry(state.lais, item);
    } else {
        // The handle belongs to neither current query, so the entry may sit in lists saved for
        // another one; both kinds are searched there.
        GeometryList* maps = nullptr;
        GeometryList* lais = nullptr;
        if (!savedListsOfQuery(state, query, &maps, &lais)) return;
        if (maps != nullptr) takeMapEntry(state, maps, item);
        if (lais != nullptr) takeLaiEntry(lais, item);
    }
}

void releaseAllMaps(ViewState& state) {
    ViewLock lock(state);
    // Cleared first, as it points to one of the entries deleted below.
    state.frontMap = nullptr;
    for (MapEntry* entry : entriesOf<MapEntry>(state.maps)) {
        geometryListRemove(state.maps, reinterpret_cast<KalmoWord>(entry));
        releaseScaledPicture(*entry);
        if (state.pictures != nullptr && entry->pictureKey != 0)
            state.pictures->forget(entry->pictureKey);
        delete entry;
    }
    if (state.maps != nullptr) {
        geometryListDelete(state.maps);
        // An empty list replaces the old one, so later arrivals have somewhere to go. A list that
        // was null stays null.
        state.maps = newLevels();
    }
}

void releaseLaiList(ViewState& state) {
    ViewLock lock(state);
    for (LaiEntry* entry : entriesOf<LaiEntry>(state.lais)) {
        geometryListRemove(state.lais, reinterpret_cast<KalmoWord>(entry));
        delete entry;
    }
    if (state.lais != nullptr) {
        geometryListDelete(state.lais);
        state.lais = newLevels();
    }
}

bool refreshLai(ViewState& state, KalmoWord item) {
    // Taken before viewLock, as in openQuery; the reverse order could deadlock with it. It also
    // covers the payload until finish.
    DatabaseHold database(state);
    Access access;
    if (!accessItem(state, item, access)) return false;
    bool found = false;
    {
        ViewLock lock(state);
        for (LaiEntry* entry : entriesOf<LaiEntry>(state.lais)) {
            if (entry->item == item) {
                copyPosition(*entry, static_cast<LaiPayload*>(access.data));
                found = true;
                break;
            }
        }
    }
    // An item without an entry is treated as a new arrival. This happens after viewLock is
    // released, while the Database's mutex is still held.
    if (!found) addLai(state, item, static_cast<LaiPayload*>(access.data));
    finish(access);
    return true;
}

// The items are copied under viewLock and compared after it is released, since the comparison is a
// sharing call. The first candidate that compares as 1 or 4 wins; 0 means no match, a value
// mapEntryOfItem answers with null.
KalmoWord matchingMapItem(ViewState& state, KalmoWord item) {
    std::vector<KalmoWord> own;
    {
        ViewLock lock(state);
        for (MapEntry* entry : entriesOf<MapEntry>(state.maps)) own.push_back(entry->item);
    }
    for (KalmoWord candidate : own) {
        const int match = componentDataTransportBySharingCompare(state.component, candidate, item);
        if (match == 1 || match == 4) return candidate;
    }
    return 0;
}

// The lock ends with this function, so a caller that uses the returned entry must hold viewLock
// itself, or the entry could be deleted meanwhile.
MapEntry* mapEntryOfItem(ViewState& state, KalmoWord item) {
    ViewLock lock(state);
    if (item == 0) return nullptr;
    for (MapEntry* entry : entriesOf<MapEntry>(state.maps))
        if (entry->item == item) return entry;
    return nullptr;
}

} // namespace tavlo
