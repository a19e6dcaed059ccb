// Hash tables keyed by ints or strings: chains through the slot array, deletion marks, growth.
#include "kalmo/containers.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "allocation.h"
#include "hash_table_growth.h"

using kalmo::containers::allocate;

namespace {

constexpr int initialSlotCount = 19;
// Growing before the array is more than this full keeps every chain short.
constexpr int fullPercent = 80;
constexpr KalmoWord noSlot = -1;

// A key as the table compares it: an int, or a string by its characters.
struct Key {
    // A deleted slot carries the negated value, so the sign tells live from deleted and the size
    // tells the kind of key.
    KalmoWord liveState; // hashSlotInt or hashSlotString
    KalmoWord word;      // the int, or the address of the caller's characters
};

Key intKey(KalmoWord key) { return Key{hashSlotInt, key}; }
Key stringKey(const char* key) { return Key{hashSlotString, reinterpret_cast<KalmoWord>(key)}; }

const char* characters(KalmoWord word) { return reinterpret_cast<const char*>(word); }

// The slot where a key's chain starts. It depends on the slot count, so a growth moves keys. With
// 19 slots the int 40 starts at 2.
int homeSlot(const Key& key, int slotCount) {
    auto count = static_cast<unsigned long long>(slotCount);
    // The unsigned cast keeps the index from going negative for a negative key.
    if (key.liveState == hashSlotInt)
        return static_cast<int>(static_cast<std::uintptr_t>(key.word) % count);
    unsigned long long h = 0;
    for (const char* c = characters(key.word); *c; ++c)
        h = (h * 256 + static_cast<unsigned char>(*c)) % count;
    return static_cast<int>(h);
}

// Call this after the kinds were found equal: for a string key, slot.key is read as an address.
bool sameKey(const HashSlot& slot, const Key& key) {
    if (key.liveState == hashSlotInt) return slot.key == key.word;
    return std::strcmp(characters(slot.key), characters(key.word)) == 0;
}

enum class Found { empty, live, deleted, chainEnd };

struct Lookup {
    Found found;
    int slot; // the match, the empty home slot, or the chain's last slot
};

Lookup lookUp(const HashTable* table, const Key& key, bool allowDeleted) {
    int i = homeSlot(key, table->slotCount);
    for (;;) {
        const HashSlot& slot = table->slots[i];
        // Links lead to filled slots, so an empty one can turn up only at the home slot, where no
        // chain has begun.
        if (slot.state == hashSlotEmpty) return {Found::empty, i};
        if (slot.state == key.liveState && sameKey(slot, key)) return {Found::live, i};
        // A deleted slot still passes the search on through its link. Emptying it would cut off
        // the keys behind it.
        if (allowDeleted && slot.state == -key.liveState && sameKey(slot, key))
            return {Found::deleted, i};
        if (slot.next == noSlot) return {Found::chainEnd, i};
        i = static_cast<int>(slot.next);
    }
}

// Fills the empty slot the lookup ended on, or the next empty one after the chain's end
// (deleted slots are never reused before a growth), linked to that end.
void place(HashTable* table, const Lookup& at, KalmoWord state, KalmoWord key, KalmoWord value) {
    int i = at.slot;
    if (at.found != Found::empty) {
        // Needs an empty slot somewhere, or the loop would not end; insert grows the table in
        // time. With 19 slots, keys 2 and 21 both start at 2, so 21 goes to 3. Key 3 then finds
        // its home taken and joins the chain at 4.
        do i = (i + 1) % table->slotCount;
        while (table->slots[i].state != hashSlotEmpty);
        table->slots[at.slot].next = i;
    }
    table->slots[i] = HashSlot{state, key, value, noSlot};
    // Deletion does not lower this count, so deleted slots bring on the next growth as well.
    ++table->slotsUsed;
}

HashSlot* newSlots(int count) {
    auto* slots =
        static_cast<HashSlot*>(allocate(sizeof(HashSlot) * static_cast<std::size_t>(count)));
    if (slots)
        for (int i = 0; i < count; ++i) slots[i] = HashSlot{hashSlotEmpty, 0, 0, noSlot};
    return slots;
}

Key keyOf(const HashSlot& slot) { return Key{slot.state, slot.key}; }

bool grow(HashTable* table) {
    if (table->slotCount > std::numeric_limits<int>::max() / 2) return false;
    int count = kalmo::containers::grownSlotCount(table->slotCount);
    HashSlot* slots = newSlots(count);
    // The table is unchanged up to here, so a failed growth leaves it usable.
    if (!slots) return false;
    HashSlot* old = table->slots;
    int oldCount = table->slotCount;
    table->slots = slots;
    table->slotCount = count;
    // place counts the live entries again, and the deleted ones drop out.
    table->slotsUsed = 0;
    for (int i = 0; i < oldCount; ++i) {
        // String keys move by address, without a new copy. The text of a deleted string is freed
        // here, as no slot will hold it any more.
        const HashSlot& slot = old[i];
        if (slot.state == hashSlotInt || slot.state == hashSlotString)
            place(table, lookUp(table, keyOf(slot), false), slot.state, slot.key, slot.value);
        else if (slot.state == hashSlotDeletedString) std::free(reinterpret_cast<void*>(slot.key));
    }
    std::free(old);
    return true;
}

char* copyOf(const char* text) {
    std::size_t size = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(allocate(size));
    if (copy) std::memcpy(copy, text, size);
    return copy;
}

// Returns 1 when the key was added, and 0 when it is already there, whose value then stays as it
// was, or when memory ran out.
int insert(HashTable* table, const Key& key, KalmoWord value) {
    Lookup at = lookUp(table, key, true);
    if (at.found == Found::live) return 0;
    if (at.found == Found::deleted) {
        // Brings the old slot back to life. It still owns its copy of the text, so nothing is
        // allocated and the used count stays.
        table->slots[at.slot].state = key.liveState;
        table->slots[at.slot].value = value;
        return 1;
    }
    // The copy is made before a growth so that a failure leaves the table as it was.
    KalmoWord stored = key.word;
    if (key.liveState == hashSlotString) {
        char* copy = copyOf(characters(key.word));
        if (!copy) return 0;
        stored = reinterpret_cast<KalmoWord>(copy);
    }
    // Counts the slot about to be filled. With 19 slots, the 15th gives 1500 / 19 = 78 and fits;
    // the 16th gives 84 and grows the table first.
    if (static_cast<long long>(table->slotsUsed + 1) * 100 / table->slotCount > fullPercent) {
        if (!grow(table)) {
            if (key.liveState == hashSlotString) std::free(reinterpret_cast<void*>(stored));
            return 0;
        }
        // The growth moved every entry, so the earlier position no longer holds.
        at = lookUp(table, key, false);
    }
    place(table, at, key.liveState, stored, value);
    return 1;
}

// A missing key gives 0, the same as a stored value of 0.
KalmoWord get(const HashTable* table, const Key& key) {
    Lookup at = lookUp(table, key, false);
    return at.found == Found::live ? table->slots[at.slot].value : 0;
}

int markDeleted(HashTable* table, const Key& key) {
    Lookup at = lookUp(table, key, false);
    if (at.found != Found::live) return 0;
    // The string's copy stays with the slot until a growth or the table's deletion frees it, or an
    // insertion of the same key reuses it.
    table->slots[at.slot].state = -key.liveState;
    return 1;
}

} // namespace

KALMO_API HashTable* hashTableGenerate(void) {
    auto* table = static_cast<HashTable*>(allocate(sizeof(HashTable)));
    if (!table) return nullptr;
    table->slots = newSlots(initialSlotCount);
    if (!table->slots) {
        std::free(table);
        return nullptr;
    }
    table->slotCount = initialSlotCount;
    table->slotsUsed = 0;
    return table;
}

KALMO_API void hashTableDelete(HashTable* table) {
    for (int i = 0; i < table->slotCount; ++i) {
        const HashSlot& slot = table->slots[i];
        // Deleted strings still own their text. Values are plain words to the table, so whatever
        // they point at remains the caller's.
        if (slot.state == hashSlotString || slot.state == hashSlotDeletedString)
            std::free(reinterpret_cast<void*>(slot.key));
    }
    std::free(table->slots);
    std::free(table);
}

KALMO_API int hashTableIntInsert(HashTable* table, KalmoWord key, KalmoWord value) {
    return insert(table, intKey(key), value);
}

// The table keeps its own copy of the key, so the caller's text may change or go away afterwards.
KALMO_API int hashTableStringInsert(HashTable* table, const char* key, KalmoWord value) {
    return insert(table, stringKey(key), value);
}

KALMO_API KalmoWord hashTableIntGet(HashTable* table, KalmoWord key) {
    return get(table, intKey(key));
}

KALMO_API KalmoWord hashTableStringGet(HashTable* table, const char* key) {
    return get(table, stringKey(key));
}

KALMO_API int hashTableIntDelete(HashTable* table, KalmoWord key) {
    return markDeleted(table, intKey(key));
}

KALMO_API int hashTableStringDelete(HashTable* table, const char* key) {
    return markDeleted(table, stringKey(key));
}
