// The LAI record's position, moved by the receiver records that the positioning device pipes.
#include <atomic>
#include <cstddef>
#include <cstring>

#include "database_lock.h"
#include "database_operations.h"
#include "position.h"
#include "track_keeping.h"
#include "positioning/receiver_record.h"

namespace database {
namespace {

std::int64_t& scalarOf(LaiPayload* payload, int index) {
    return payload->position->scalars.wide[index];
}

// Stores one coordinate when it changed, telling the LAI queries first. False when the
// record went away meanwhile (a handler deleted it).
bool moveCoordinate(DatabaseState& state, Record*& record, int index, std::int64_t value,
                    bool& moved) {
    if (std::atomic_ref<std::int64_t>(scalarOf(static_cast<LaiPayload*>(record->payload), index))
            .load(std::memory_order_relaxed) == value) {
        return true;
    }
    const KalmoWord identity = record->identity;
    notifyLocked(state, record, "", notificationChanging);
    record = findRecordLocked(state, recordKindLai, identity);
    if (record == nullptr) return false;
    std::atomic_ref<std::int64_t>(scalarOf(static_cast<LaiPayload*>(record->payload), index))
        .store(value, std::memory_order_release);
    moved = true;
    return true;
}

} // namespace

int pipeHandler(Performer* sink, KalmoWord, const void* data, int length) {
    if (data == nullptr || length < static_cast<int>(sizeof(nimbra::ReceiverRecord)))
        return kalmoOk;
    nimbra::ReceiverRecord received;
    std::memcpy(&received, data, sizeof received);
    if (received.kind != nimbra::receiverPositionRecord || received.flags == 0) return kalmoOk;
    DatabaseState* state = stateOf(sink);
    if (state == nullptr) return kalmoUnavailable;
    recordReceived(*state->tracks, received);
    StateLock hold(*state);
    if (listIsEmpty(state->laiRecords)) return kalmoUnavailable;
    auto* record =
        reinterpret_cast<Record*>(listAt(state->laiRecords, listCreateIndex(state->laiRecords, 1)));
    getLocalTime(&record->modified);
    if ((received.flags & nimbra::receiverHasTime) == 0) return kalmoOk;
    bool moved = false;
    // A coordinate is taken only from a record that carries it: a sentence without one leaves
    // in the record whatever an earlier one put there, zero at first.
    if ((received.flags & nimbra::receiverHasLongitude) != 0 &&
        !moveCoordinate(*state, record, 0, received.longitude, moved)) {
        return kalmoOk;
    }
    if ((received.flags & nimbra::receiverHasLatitude) != 0 &&
        !moveCoordinate(*state, record, 1, received.latitude, moved)) {
        return kalmoOk;
    }
    if (moved) notifyLocked(*state, record, "", notificationChanged);
    return kalmoOk;
}

} // namespace database
