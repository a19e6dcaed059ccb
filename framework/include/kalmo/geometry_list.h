// Geometry lists: named areas stacked in a fixed number of levels, with an order inside each
// level, searched for the names whose areas meet a region, bottom-up or top-down.
#pragma once

#include <cstdint>

#include "kalmo/base.h"
#include "kalmo/geometry.h"

struct GeometryList;
struct GeometryListIterator;

// A list with `levels` empty levels (0 is the bottom), or null when memory runs out or
// `levels` is below 1.
KALMO_API GeometryList* geometryListCreate(std::int32_t levels);
// Releases the list and its items; the areas belong to the callers and are not touched.
KALMO_API void geometryListDelete(GeometryList* list);

// Names are caller-chosen words, commonly the address of a record of their own. Areas are not
// owned: the caller keeps each alive while it is in the list and may change it in place.
// A new name enters at the front of the top level. 0, or -1 when memory runs out
// (-5 for a null list).
KALMO_API int geometryListSetArea(GeometryList* list, KalmoWord name, const GeometryObject* area);
// Moves (or enters) the name to the front (atFront != 0) or the end of `level`.
// 0; -5 for a level outside 0..levels-1 (or a null list); -1 when memory runs out. The list is
// unchanged on failure.
KALMO_API int geometryListSetLevel(GeometryList* list, KalmoWord name, std::int32_t level,
                                   int atFront);
// Names not in the list are ignored.
KALMO_API void geometryListRemove(GeometryList* list, KalmoWord name);

// direction 0: upward (level 0 first, each level front to end); otherwise downward (top level
// first, each level end to front). With a filter area only items without an area or whose area
// meets the filter are visited. Iterators must be finished before the list changes.
KALMO_API GeometryListIterator* geometryListCreateIterator(GeometryList* list,
                                                           const GeometryObject* filter,
                                                           int direction);
// Non-zero when the iterator now stands on the next passing item; 0 when there is none.
KALMO_API int geometryListNextItem(GeometryListIterator* iterator);
// 1 once the iteration has run past the last level, else 0.
KALMO_API int geometryListIsEmptyIterator(GeometryListIterator* iterator);
// The name of the item the iterator stands on; 0 when it stands on none.
KALMO_API KalmoWord geometryListGetName(GeometryListIterator* iterator);
KALMO_API void geometryListDeleteIterator(GeometryListIterator* iterator);
