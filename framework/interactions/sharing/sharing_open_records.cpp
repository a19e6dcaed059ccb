// The records of open queries that an instance keeps, each with a copy of its items.
#include <cstdlib>
#include <cstring>

#include "kalmo/containers.h"
#include "sharing_roles.h"

namespace kalmo_sharing {

namespace {

void releaseRecord(SharingOpenRecord* record) {
    std::free(record->items);
    std::free(record);
}

} // namespace

void recordOpen(InteractionInstance* instance, KalmoWord queryHandle, const KalmoWord* items,
                int count) {
    List* records = openRecordsOf(instance);
    if (!records) return;
    auto* record = static_cast<SharingOpenRecord*>(std::malloc(sizeof(SharingOpenRecord)));
    if (!record) return;
    // A provider that reports items without handing out their array gets an empty copy
    // rather than a read through a null address.
    if (!items || count < 0) count = 0;
    record->queryHandle = queryHandle;
    record->count = count;
    record->items = nullptr;
    if (count > 0) {
        record->items = static_cast<KalmoWord*>(std::malloc(sizeof(KalmoWord) * count));
        if (!record->items) {
            std::free(record);
            return;
        }
        std::memcpy(record->items, items, sizeof(KalmoWord) * count);
    }
    if (!listAdd(records, 0, reinterpret_cast<KalmoWord>(record))) releaseRecord(record);
}

void forgetOpen(InteractionInstance* instance, KalmoWord queryHandle) {
    List* records = openRecordsOf(instance);
    if (!records) return;
    for (ListIndex index = listCreateIndex(records, 1); index; listIndexInc(&index)) {
        auto* record = reinterpret_cast<SharingOpenRecord*>(listAt(records, index));
        if (record->queryHandle == queryHandle) {
            listRemoveAt(records, &index);
            releaseRecord(record);
            return;
        }
    }
}

void releaseOpenRecords(List* records) {
    if (!records) return;
    for (ListIndex index = listCreateIndex(records, 1); index; listIndexInc(&index))
        releaseRecord(reinterpret_cast<SharingOpenRecord*>(listAt(records, index)));
    listDelete(records);
}

} // namespace kalmo_sharing
