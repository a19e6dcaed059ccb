// Doubly linked lists and their positions.
#include "kalmo/containers.h"

#include <cstdlib>

#include "allocation.h"

using kalmo::containers::allocate;

namespace {

// Keeps a doubly linked list of words in which a position is a bare link pointer, null when it
// designates no element. The entry points find or create a link, then leave the pointer work to
// linkAfter, linkBefore and unlink, which keep first, last and count in step with the chain. A
// position stays usable until its link is removed or the list is deleted. When memory runs out,
// listGenerate returns null and the adding calls return 0.
ListLink* newLink(KalmoWord value) {
    auto* link = static_cast<ListLink*>(allocate(sizeof(ListLink)));
    if (link) *link = ListLink{value, nullptr, nullptr};
    return link;
}

// A null reference is only passed for an empty list.
void linkAfter(List* list, ListLink* reference, ListLink* link) {
    link->previous = reference;
    link->next = reference ? reference->next : nullptr;
    if (link->next) link->next->previous = link;
    else list->last = link;
    if (reference) reference->next = link;
    else list->first = link;
    ++list->count;
}

void linkBefore(List* list, ListLink* reference, ListLink* link) {
    link->next = reference;
    link->previous = reference ? reference->previous : nullptr;
    if (link->previous) link->previous->next = link;
    else list->first = link;
    if (reference) reference->previous = link;
    else list->last = link;
    ++list->count;
}

// The neighbours, or the list's ends where a neighbour is lacking, are joined around the link
// before it is freed, so a caller must read link->next beforehand if it needs it.
void unlink(List* list, ListLink* link) {
    if (link->previous) link->previous->next = link->next;
    else list->first = link->next;
    if (link->next) link->next->previous = link->previous;
    else list->last = link->previous;
    std::free(link);
    --list->count;
}

} // namespace

KALMO_API List* listGenerate(int n, const KalmoWord* array) {
    auto* list = static_cast<List*>(allocate(sizeof(List)));
    if (!list) return nullptr;
    *list = List{nullptr, nullptr, 0};
    for (int i = 0; i < n; ++i) {
        // Adding at the back keeps the array's order. If a link fails, listDelete frees those
        // already made along with the record.
        if (!listAdd(list, 0, array[i])) {
            listDelete(list);
            return nullptr;
        }
    }
    return list;
}

KALMO_API void listDelete(List* list) {
    ListLink* link = list->first;
    while (link) {
        ListLink* next = link->next;
        std::free(link);
        link = next;
    }
    std::free(list);
}

KALMO_API int listAdd(List* list, int atFront, KalmoWord value) {
    ListLink* link = newLink(value);
    if (!link) return 0;
    if (atFront) linkBefore(list, list->first, link);
    else linkAfter(list, list->last, link);
    return 1;
}

// The position must be a link of this list, or null if the list is empty. It moves to the new
// link, so repeated calls insert in order.
KALMO_API int listAddAt(List* list, ListIndex* index, KalmoWord value) {
    ListLink* link = newLink(value);
    if (!link) return 0;
    linkAfter(list, *index, link);
    *index = link;
    return 1;
}

KALMO_API int listRemove(List* list, int fromFront) {
    ListLink* link = fromFront ? list->first : list->last;
    if (!link) return 0;
    unlink(list, link);
    return 1;
}

KALMO_API int listRemoveAt(List* list, ListIndex* index) {
    // The position steps on before unlink frees its link, so a loop can remove as it walks.
    ListLink* link = *index;
    if (!link) return 0;
    *index = link->next;
    unlink(list, link);
    return 1;
}

KALMO_API int listRemoveElement(List* list, KalmoWord value) {
    for (ListLink* link = list->first; link; link = link->next) {
        // Returning at once avoids reading link->next from the freed link; later duplicates stay.
        if (link->value == value) {
            unlink(list, link);
            return 1;
        }
    }
    return 0;
}

KALMO_API int listLen(List* list) { return list->count; }

KALMO_API ListIndex listCreateIndex(List* list, int fromStart) {
    return fromStart ? list->first : list->last;
}

KALMO_API int listIndexInc(ListIndex* index) {
    if (!*index) return 0;
    *index = (*index)->next;
    return 1;
}

KALMO_API int listIndexDec(ListIndex* index) {
    if (!*index) return 0;
    *index = (*index)->previous;
    return 1;
}

KALMO_API KalmoWord listAt(List*, ListIndex index) { return index ? index->value : 0; }

KALMO_API int listIsEmpty(List* list) { return list->count == 0 ? 1 : 0; }

KALMO_API int listIndexAtStart(List* list, ListIndex index) {
    return index && index == list->first ? 1 : 0;
}

KALMO_API int listIndexAtEnd(List* list, ListIndex index) {
    return index && index == list->last ? 1 : 0;
}

// An empty list succeeds with null and 0; a failed allocation leaves the same outputs but returns
// 0. The caller frees the block with std::free.
KALMO_API int list2Array(List* list, KalmoWord** array, int* count) {
    *array = nullptr;
    *count = 0;
    if (list->count == 0) return 1;
    auto* block = static_cast<KalmoWord*>(
        allocate(sizeof(KalmoWord) * static_cast<std::size_t>(list->count)));
    if (!block) return 0;
    int i = 0;
    for (ListLink* link = list->first; link; link = link->next) block[i++] = link->value;
    *array = block;
    *count = i;
    return 1;
}
