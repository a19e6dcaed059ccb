// Geometry lists: a name index (hash table from name to item) over a stack of level lists.
#include "kalmo/geometry_list.h"

#include <cstdlib>

#include "allocation.h"
#include "kalmo/containers.h"

using kalmo::geometry::allocate;
using kalmo::geometry::allocateZeroed;

namespace {

// Keeps named areas in ordered levels and walks them upward or downward. Each item stands in two
// places, a level list that gives its order and a hash table that finds it by name, and its level
// field must name the list that holds it. Setting an area or a level creates the item if the name
// is new. An iterator steps through the level lists and stops at items whose area meets its
// filter. Items belong to the list, but areas stay the caller's and must live as long as they are
// in use.
struct GeometryListItem {
    KalmoWord name;
    const GeometryObject* area; // the caller's; null for no area
    std::int32_t level;
};

KalmoWord wordOf(GeometryListItem* item) { return reinterpret_cast<KalmoWord>(item); }
GeometryListItem* itemOf(KalmoWord word) { return reinterpret_cast<GeometryListItem*>(word); }

// A linear search from the front, since an item records its level but not its place there. Null
// means that the item is not in this level.
ListIndex positionOf(List* level, GeometryListItem* item) {
    for (ListIndex at = listCreateIndex(level, 1); at != nullptr; listIndexInc(&at))
        if (listAt(level, at) == wordOf(item)) return at;
    return nullptr;
}

} // namespace

struct GeometryList {
    HashTable* names;
    std::int32_t levelCount;
    List** levels; // level 0 is the bottom
};

// A null position means that the iterator stands before the first item or past the last; level
// then tells which. The list and the filter are borrowed.
struct GeometryListIterator {
    int direction; // 0 upward
    GeometryList* list;
    const GeometryObject* filter;
    std::int32_t level;
    ListIndex position;
};

namespace {

// Relies on the table answering 0 for an unknown name, which becomes a null item.
GeometryListItem* findItem(GeometryList* list, KalmoWord name) {
    return itemOf(hashTableIntGet(list->names, name));
}

// Enters a new item in its level list and the name index, or leaves both as they were.
int enterItem(GeometryList* list, KalmoWord name, const GeometryObject* area, std::int32_t level,
              int atFront) {
    auto* item = static_cast<GeometryListItem*>(allocate(sizeof(GeometryListItem)));
    if (item == nullptr) return kalmoFailed;
    *item = {name, area, level};
    List* levelList = list->levels[level];
    if (!listAdd(levelList, atFront, wordOf(item))) {
        std::free(item);
        return kalmoFailed;
    }
    if (!hashTableIntInsert(list->names, name, wordOf(item))) {
        // The new entry is still at the end where it was added, so removing from that same end
        // undoes the add.
        listRemove(levelList, atFront);
        std::free(item);
        return kalmoFailed;
    }
    return kalmoOk;
}

// Frees the items by way of the level lists, where each stands once, then the array itself. The
// count lets a half-built list release only the levels it already has.
void releaseLevels(GeometryList* list, std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i) {
        List* level = list->levels[i];
        for (ListIndex at = listCreateIndex(level, 1); at != nullptr; listIndexInc(&at))
            std::free(itemOf(listAt(level, at)));
        listDelete(level);
    }
    std::free(list->levels);
}

// Steps to the next item, moving up a level when the current one runs out. The first call starts
// at level -1 with a null position, which listIndexInc must leave null.
bool advanceUpward(GeometryListIterator* it) {
    const std::int32_t count = it->list->levelCount;
    if (it->level >= count) return false;
    listIndexInc(&it->position);
    // A loop, not a single step, because levels may be empty: with items only in level 2, the
    // first call goes from -1 straight to 2.
    while (it->position == nullptr) {
        if (++it->level >= count) return false;
        it->position = listCreateIndex(it->list->levels[it->level], 1);
    }
    return true;
}

// Mirrors advanceUpward: it starts above the top level and enters each level from its back, so
// items come in exactly the reverse order.
bool advanceDownward(GeometryListIterator* it) {
    if (it->level < 0) return false;
    listIndexDec(&it->position);
    while (it->position == nullptr) {
        if (--it->level < 0) return false;
        it->position = listCreateIndex(it->list->levels[it->level], 0);
    }
    return true;
}

} // namespace

KALMO_API GeometryList* geometryListCreate(std::int32_t levels) {
    if (levels < 1) return nullptr;
    auto* list = static_cast<GeometryList*>(allocate(sizeof(GeometryList)));
    if (list == nullptr) return nullptr;
    list->levelCount = levels;
    list->names = hashTableGenerate();
    list->levels =
        static_cast<List**>(allocateZeroed(static_cast<std::size_t>(levels) * sizeof(List*)));
    // Either allocation may have failed. free accepts null, but the table is deleted only if it
    // was made.
    if (list->names == nullptr || list->levels == nullptr) {
        if (list->names != nullptr) hashTableDelete(list->names);
        std::free(list->levels);
        std::free(list);
        return nullptr;
    }
    for (std::int32_t i = 0; i < levels; ++i) {
        list->levels[i] = listGenerate(0, nullptr);
        if (list->levels[i] == nullptr) {
            // Passes i because levels 0 to i - 1 exist and level i does not.
            releaseLevels(list, i);
            hashTableDelete(list->names);
            std::free(list);
            return nullptr;
        }
    }
    return list;
}

KALMO_API void geometryListDelete(GeometryList* list) {
    if (list == nullptr) return;
    releaseLevels(list, list->levelCount);
    hashTableDelete(list->names);
    std::free(list);
}

// A known name keeps its level and its place and only changes its area. A new one goes to the
// front of the top level.
KALMO_API int geometryListSetArea(GeometryList* list, KalmoWord name, const GeometryObject* area) {
    if (list == nullptr) return kalmoInvalid;
    if (GeometryListItem* item = findItem(list, name)) {
        item->area = area;
        return kalmoOk;
    }
    return enterItem(list, name, area, list->levelCount - 1, 1);
}

KALMO_API int geometryListSetLevel(GeometryList* list, KalmoWord name, std::int32_t level,
                                   int atFront) {
    if (list == nullptr || level < 0 || level >= list->levelCount) return kalmoInvalid;
    GeometryListItem* item = findItem(list, name);
    // An unknown name is entered without an area, to be filled in later by geometryListSetArea.
    if (item == nullptr) return enterItem(list, name, nullptr, level, atFront);

    // The new place is taken before the old one is given up, so that running out of memory
    // leaves the item where it was.
    List* from = list->levels[item->level];
    // Looked up before the add: when the level stays the same, both entries hold the same word for
    // a moment, and a later search could find the new one.
    ListIndex old = positionOf(from, item);
    if (!listAdd(list->levels[level], atFront, wordOf(item))) return kalmoFailed;
    listRemoveAt(from, &old);
    item->level = level;
    return kalmoOk;
}

KALMO_API void geometryListRemove(GeometryList* list, KalmoWord name) {
    if (list == nullptr) return;
    GeometryListItem* item = findItem(list, name);
    if (item == nullptr) return;
    List* level = list->levels[item->level];
    ListIndex at = positionOf(level, item);
    // The item leaves the level list and the index before it is freed, so neither is left pointing
    // at released memory.
    listRemoveAt(level, &at);
    hashTableIntDelete(list->names, name);
    std::free(item);
}

// Starts one step outside the levels, at -1 or levelCount, so geometryListNextItem must be called
// before there is a name to read.
KALMO_API GeometryListIterator* geometryListCreateIterator(GeometryList* list,
                                                           const GeometryObject* filter,
                                                           int direction) {
    if (list == nullptr) return nullptr;
    auto* it = static_cast<GeometryListIterator*>(allocate(sizeof(GeometryListIterator)));
    if (it == nullptr) return nullptr;
    *it = {direction, list, filter, direction == 0 ? -1 : list->levelCount, nullptr};
    return it;
}

KALMO_API int geometryListNextItem(GeometryListIterator* it) {
    if (it == nullptr) return 0;
    for (;;) {
        if (!(it->direction == 0 ? advanceUpward(it) : advanceDownward(it))) return 0;
        const GeometryListItem* item = itemOf(listAt(it->list->levels[it->level], it->position));
        // Without a filter every item qualifies, and an item without an area passes any filter.
        if (it->filter == nullptr || item->area == nullptr ||
            geometryIntersect(nullptr, item->area, it->filter) == 1)
            return 1;
    }
}

KALMO_API int geometryListIsEmptyIterator(GeometryListIterator* it) {
    if (it == nullptr) return 1;
    // A new iterator also has a null position, but its level is at the starting side. The answer
    // is therefore 1 only after geometryListNextItem has run out, not while standing on the last
    // item.
    const bool past = it->direction == 0 ? it->level >= it->list->levelCount : it->level < 0;
    return past && it->position == nullptr ? 1 : 0;
}

// Gives 0 when the iterator is not on an item, so an item named 0 cannot be told from that case.
KALMO_API KalmoWord geometryListGetName(GeometryListIterator* it) {
    if (it == nullptr || it->position == nullptr) return 0;
    return itemOf(listAt(it->list->levels[it->level], it->position))->name;
}

KALMO_API void geometryListDeleteIterator(GeometryListIterator* it) { std::free(it); }
