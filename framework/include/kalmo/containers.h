// The small containers every deliverable uses: a doubly linked List with positions, a
// growable Vector (also the stack), a growable byte Buffer, and a hash table from int or
// string keys to words.
//
// Elements and values are single words, copied and compared only for identity; the
// containers never own or release what a word designates. None of them locks: whoever
// shares one between threads serialises access. Records and blocks come from malloc; a
// block handed out (bufferUnlink, list2Array) is the caller's to free. Operations answer
// 1 for success and 0 for failure, and only running out of memory is a failure.
#pragma once

#include "kalmo/base.h"

// ---- List ----------------------------------------------------------------------------

struct ListLink {
    KalmoWord value;
    ListLink* next;     // toward the end; null at the last
    ListLink* previous; // toward the front; null at the first
};

struct List {
    ListLink* first; // null when empty
    ListLink* last;  // null when empty
    std::int32_t count;
};

// One link of a given list, or null (before the first or after the last element). Valid
// until the element it designates is removed.
using ListIndex = ListLink*;

// A list of the n words of array in order; array may be null when n is 0. Null when memory
// ran out (nothing leaks).
KALMO_API List* listGenerate(int n, const KalmoWord* array);
// Releases the links and the record, never the values.
KALMO_API void listDelete(List* list);
// atFront != 0: before the first element, else after the last. 0 when memory ran out.
KALMO_API int listAdd(List* list, int atFront, KalmoWord value);
// Inserts after the element *index designates (which must be one) and moves *index to the
// new element. 0 when memory ran out, nothing inserted.
KALMO_API int listAddAt(List* list, ListIndex* index, KalmoWord value);
// Removes the first (fromFront != 0) or the last element; 0 when the list is empty.
KALMO_API int listRemove(List* list, int fromFront);
// Removes the designated element and moves *index to the one that followed it (null after
// the last); 0 when *index is null.
KALMO_API int listRemoveAt(List* list, ListIndex* index);
// Removes the element nearest the front whose word equals value; 0 when there is none.
KALMO_API int listRemoveElement(List* list, KalmoWord value);
KALMO_API int listLen(List* list);
// The first (fromStart != 0) or the last element's position; null when empty.
KALMO_API ListIndex listCreateIndex(List* list, int fromStart);
// Moves a non-null position one element on (to null past the end) and answers 1; a null
// position stays and answers 0.
KALMO_API int listIndexInc(ListIndex* index);
KALMO_API int listIndexDec(ListIndex* index);
// The designated element's word; 0 for a null position.
KALMO_API KalmoWord listAt(List* list, ListIndex index);
KALMO_API int listIsEmpty(List* list);
// 1 when index designates the first (last) element; 0 otherwise, and for null.
KALMO_API int listIndexAtStart(List* list, ListIndex index);
KALMO_API int listIndexAtEnd(List* list, ListIndex index);
// *array receives a new block of the words front to back and *count their number; an
// empty list gives null and 0 and answers 1. When memory ran out: null, 0, answer 0.
KALMO_API int list2Array(List* list, KalmoWord** array, int* count);

// ---- Vector and stack ----------------------------------------------------------------

struct Vector {
    std::int32_t capacity;  // slots in the array
    std::int32_t lastIndex; // last used slot, -1 when empty
    KalmoWord* slots;       // null when the capacity is 0
};

// n == 0: empty, no slots. n > 0 with an array: full, holding copies of its n words.
// n > 0 without one: empty with n zeroed slots. Null when memory ran out.
KALMO_API Vector* vectorGenerate(int n, const KalmoWord* array);
KALMO_API void vectorDelete(Vector* vector);
// The word at i for 0 <= i <= last index; 0 otherwise.
KALMO_API KalmoWord vectorAt(Vector* vector, int i);
// Stores value after the last element, growing by 10 slots when full; the index it went
// to, or 0 with nothing changed when memory ran out.
KALMO_API int vectorAppend(Vector* vector, KalmoWord value);
// Shifts the elements after i down one slot; an index out of range does nothing.
KALMO_API void vectorRemove(Vector* vector, int i);
// Removes the element nearest index 0 whose word equals value, if any.
KALMO_API void vectorRemoveElement(Vector* vector, KalmoWord value);
KALMO_API int vectorSize(Vector* vector);

// A stack is a Vector whose top is its last used slot.
KALMO_API Vector* stackGenerate(void);
KALMO_API void stackDelete(Vector* stack);
// As vectorAppend.
KALMO_API int stackPush(Vector* stack, KalmoWord value);
// Removes the top element, if there is one; read it first with stackTOS.
KALMO_API void stackPop(Vector* stack);
// The top element; 0 when the stack is empty.
KALMO_API KalmoWord stackTOS(Vector* stack);

// ---- Buffer --------------------------------------------------------------------------

struct Buffer {
    std::int32_t capacity; // bytes
    std::int32_t length;   // bytes
    char* data;            // null until the first growth; never terminated by the buffer
};

// Zero capacity, zero length, no block. Null when memory ran out.
KALMO_API Buffer* bufferGenerate(void);
KALMO_API void bufferDelete(Buffer* buffer);
// Copies count bytes to the end, growing to at least length + 64 when they do not fit;
// the address in the block where they now stand, or null with the buffer unchanged when
// memory ran out. The source may lie inside the buffer's own block.
KALMO_API char* bufferAppend(Buffer* buffer, const void* source, int count);
// Hands over the block (null if none) with its length in *length and leaves the buffer
// empty and usable. Text builders append a one-byte "" first to terminate it.
KALMO_API char* bufferUnlink(Buffer* buffer, int* length);

// ---- Hash table ----------------------------------------------------------------------

enum HashSlotState : int {
    hashSlotEmpty = 0,
    hashSlotInt = 1,
    hashSlotString = 2,
    hashSlotDeletedInt = -1,
    hashSlotDeletedString = -2,
};

// Chains run through the slot array itself (coalesced chaining).
struct HashSlot {
    KalmoWord state; // HashSlotState
    KalmoWord key;   // the int, or the address of the table's own copy of the string
    KalmoWord value; // the caller's word
    KalmoWord next;  // index of the following slot of this chain, -1 for none
};

struct HashTable {
    int slotCount; // always a prime, 19 at creation
    int slotsUsed; // slots filled since the last growth, deleted ones included
    HashSlot* slots;
};

// An empty table of 19 slots; null when memory ran out.
KALMO_API HashTable* hashTableGenerate(void);
// Releases every key copy, the slots and the table; never the values.
KALMO_API void hashTableDelete(HashTable* table);
// 1 when stored; 0 when the key is already present (its value kept) or memory ran out.
// A deleted key inserted again revives its slot.
KALMO_API int hashTableIntInsert(HashTable* table, KalmoWord key, KalmoWord value);
// As above; the table keeps its own copy of the key.
KALMO_API int hashTableStringInsert(HashTable* table, const char* key, KalmoWord value);
// The live key's value; 0 when absent.
KALMO_API KalmoWord hashTableIntGet(HashTable* table, KalmoWord key);
KALMO_API KalmoWord hashTableStringGet(HashTable* table, const char* key);
// 1 when a live key was marked deleted; 0 when absent.
KALMO_API int hashTableIntDelete(HashTable* table, KalmoWord key);
KALMO_API int hashTableStringDelete(HashTable* table, const char* key);
