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

struct Access {
    void* data = nullptr;
    int size = 0;
    DatabaseReleaseRoutine release = nullptr;
};

bool accessItem(ViewState& state, KalmoWord item, Access& access) {
    const int result = componentDataTransportBySharingAccess(
        state.component, item, 0, reinterpret_cast<KalmoWord>(&access.data),
        reinterpret_cast<KalmoWord>(&access.size), reinterpret_cast<KalmoWord>(&access.release));
    return result == 0 && access.data != nullptr;
}

void finish(Access& access) {
    if (access.release != nullptr && access.data != nullptr) access.release(access.data);
}

void copyPosition(LaiEntry& entry) {
    geometryInitObject(&entry.area.header, geometryKindPoint, geometryTypeWorld);
    GeometryPointRecord* position = entry.payload != nullptr ? entry.payload->position : nullptr;
    if (position == nullptr) return;
    // The positioning thread stores these one scalar at a time.
    entry.area.scalars.wide[0] = std::atomic_ref<std::int64_t>(position->scalars.wide[0]).load();
    entry.area.scalars.wide[1] = std::atomic_ref<std::int64_t>(position->scalars.wide[1]).load();
}

void addLai(ViewState& state, KalmoWord item, LaiPayload* payload) {
    auto* entry = new (std::nothrow) LaiEntry;
    if (entry == nullptr) return;
    entry->item = item;
    entry->payload = payload;
    copyPosition(*entry);
    ViewLock lock(state);
    const KalmoWord name = reinterpret_cast<KalmoWord>(entry);
    if (state.lais == nullptr || geometryListSetArea(state.lais, name, &entry->area.header) != 0 ||
        geometryListSetLevel(state.lais, name, 1, 0) != 0) {
        if (state.lais != nullptr) geometryListRemove(state.lais, name);
        delete entry;
    }
}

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
    if (specification == nullptr) return 0;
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
        lockMutex(state.queueLock);
        (map ? state.mapQuery : state.laiQuery) = handle;
        unlockMutex(state.queueLock);
    }
    int result = 0;
    for (int i = 0; i < count && items != nullptr; ++i) {
        Access access;
        if (!accessItem(state, items[i], access)) {
            result = kalmoNotFound;
            break;
        }
        if (map) addMap(state, items[i], static_cast<MapPayload*>(access.data));
        else addLai(state, items[i], static_cast<LaiPayload*>(access.data));
        finish(access);
    }
    std::free(items);
    return result;
}

} // namespace

GeometryList* newLevels() { return geometryListCreate(tierCount); }

int openMapQuery(ViewState& state) { return openQuery(state, config::tavloMapSpec, true); }

int openLaiQuery(ViewState& state) { return openQuery(state, config::tavloLAISpec, false); }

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
    ViewLock lock(state);
    releaseAllMaps(state);
    releaseLaiList(state);
    geometryListDelete(state.maps);
    geometryListDelete(state.lais);
}

void addMap(ViewState& state, KalmoWord item, MapPayload* payload) {
    if (payload == nullptr || payload->picture == nullptr) return;
    auto* entry = new (std::nothrow) MapEntry;
    if (entry == nullptr) return;
    entry->item = item;
    entry->payload = payload;
    entry->picture = payload->picture;
    entry->samples = payload->calibrationSamples;
    // Not yet in the list: nothing else sees the entry while its model is fitted.
    fitModel(*entry, projectionOfMap(state, item));
    bool added = false;
    {
        ViewLock lock(state);
        if (entry->picture->bitmap == nullptr) entry->pictureKey = ++state.pictureKeys;
        const KalmoWord name = reinterpret_cast<KalmoWord>(entry);
        added =
            state.maps != nullptr &&
            geometryListSetArea(state.maps, name, &entry->picture->pictureRectangle.header) == 0 &&
            putInTier(state, *entry, tierNormal) == 0;
        if (!added && state.maps != nullptr) geometryListRemove(state.maps, name);
        if (added && !state.savedOrder.empty()) applySavedOrder(state);
    }
    if (!added) {
        delete entry;
        return;
    }
    requestRedraw(state);
    showFullViewSource(state);
}

void removeMap(ViewState& state, KalmoWord item) {
    MapEntry* found = nullptr;
    {
        ViewLock lock(state);
        for (MapEntry* entry : entriesOf<MapEntry>(state.maps)) {
            if (entry->item == item) {
                found = entry;
                break;
            }
        }
        if (found == nullptr) return;
        geometryListRemove(state.maps, reinterpret_cast<KalmoWord>(found));
        if (state.frontMap == found) state.frontMap = nullptr;
        releaseScaledPicture(*found);
        if (state.pictures != nullptr && found->pictureKey != 0)
            state.pictures->forget(found->pictureKey);
        delete found;
    }
    requestRedraw(state);
}

void releaseAllMaps(ViewState& state) {
    ViewLock lock(state);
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
    Access access;
    if (!accessItem(state, item, access)) return false;
    bool found = false;
    {
        ViewLock lock(state);
        for (LaiEntry* entry : entriesOf<LaiEntry>(state.lais)) {
            if (entry->item == item) {
                entry->payload = static_cast<LaiPayload*>(access.data);
                copyPosition(*entry);
                found = true;
                break;
            }
        }
    }
    if (!found) addLai(state, item, static_cast<LaiPayload*>(access.data));
    finish(access);
    return true;
}

void removeLai(ViewState& state, KalmoWord item) {
    ViewLock lock(state);
    for (LaiEntry* entry : entriesOf<LaiEntry>(state.lais)) {
        if (entry->item == item) {
            geometryListRemove(state.lais, reinterpret_cast<KalmoWord>(entry));
            delete entry;
            return;
        }
    }
}

MapEntry* findMapByItem(ViewState& state, KalmoWord item) {
    ViewLock lock(state);
    for (MapEntry* entry : entriesOf<MapEntry>(state.maps)) {
        const int match =
            componentDataTransportBySharingCompare(state.component, entry->item, item);
        if (match == 1 || match == 4) return entry;
    }
    return nullptr;
}

} // namespace tavlo
