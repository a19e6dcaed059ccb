// The notification queue and the worker that drains it as soon as something is queued. The
// Database notifies on its own threads, so the handler queues and wakes the worker, which reads
// the records; only an entry whose record left is taken out by the handler itself, since the
// Database frees the record as soon as the handler returns.
#include <cstdlib>
#include <vector>

#include "fitted_model.h"
#include "view_state.h"

namespace tavlo {
namespace {

// The worker also looks at the queue this often, in case a wake was lost.
constexpr std::int32_t fallbackWake = 200000000; // nanoseconds

std::vector<QueuedNotification> takeAll(ViewState& state) {
    std::vector<QueuedNotification> batch;
    lockMutex(state.queueLock);
    if (state.queue != nullptr) {
        batch.reserve(static_cast<std::size_t>(listLen(state.queue)));
        while (!listIsEmpty(state.queue)) {
            ListIndex first = listCreateIndex(state.queue, 1);
            auto* entry = reinterpret_cast<QueuedNotification*>(listAt(state.queue, first));
            listRemove(state.queue, 1);
            if (entry != nullptr) {
                batch.push_back(*entry);
                std::free(entry);
            }
        }
    }
    unlockMutex(state.queueLock);
    return batch;
}

bool isCurrent(ViewState& state, KalmoWord query, bool* isMapQuery) {
    lockMutex(state.queueLock);
    const bool map = query == state.mapQuery && query != -1;
    const bool lai = query == state.laiQuery && query != -1;
    unlockMutex(state.queueLock);
    *isMapQuery = map;
    return map || lai;
}

// The map's calibration changed: its scaled picture is stale and the view shows it in full.
bool mapChanged(ViewState& state, KalmoWord item) {
    {
        // The samples and the transformation are read while no other change can be under way.
        DatabaseHold database(state);
        const KalmoWord own = matchingMapItem(state, item);
        ViewLock lock(state);
        MapEntry* entry = mapEntryOfItem(state, own);
        if (entry == nullptr) return false;
        entry->scaledZoom = 0;
        refitModel(*entry);
        WorldRect rect;
        if (fullViewRectangle(state, *entry, &rect)) zoomToWorldLocked(state, rect);
    }
    requestRedraw(state);
    announceScale(state);
    return true;
}

void mapEntered(ViewState& state, KalmoWord item) {
    bool listed = false;
    {
        DatabaseHold database(state);
        void* data = nullptr;
        int size = 0;
        DatabaseReleaseRoutine release = nullptr;
        if (componentDataTransportBySharingAccess(
                state.component, item, 0, reinterpret_cast<KalmoWord>(&data),
                reinterpret_cast<KalmoWord>(&size), reinterpret_cast<KalmoWord>(&release)) != 0 ||
            data == nullptr)
            return;
        listed = addMap(state, item, static_cast<MapPayload*>(data));
        if (release != nullptr) release(data);
    }
    if (!listed) return;
    requestRedraw(state);
    showFullViewSource(state);
}

// Every entry queued at this wake is handled; the LAI record is read once, for the latest of
// its entries, since only the newest position matters.
void handleBatch(ViewState& state, const std::vector<QueuedNotification>& batch) {
    KalmoWord laiItem = 0;
    bool laiChanged = false;
    for (const QueuedNotification& n : batch) {
        bool fromMapQuery = false;
        if (!isCurrent(state, n.query, &fromMapQuery)) continue;
        switch (n.kind) {
        case 1:
            if (fromMapQuery) mapEntered(state, n.item);
            else refreshLai(state, n.item);
            break;
        case 2:
            // The handler took the entry out already.
            if (fromMapQuery) requestRedraw(state);
            break;
        case 4:
            if (fromMapQuery) {
                mapChanged(state, n.item);
            } else {
                laiItem = n.item;
                laiChanged = true;
            }
            break;
        default: break;
        }
    }
    if (!laiChanged || !refreshLai(state, laiItem)) return;
    bool scrolling = false;
    {
        ViewLock lock(state);
        if (state.following) jumpToAvatarLocked(state);
        scrolling = state.scrollThread != nullptr;
    }
    if (!scrolling) requestRedraw(state);
}

int workerMain(KalmoWord argument) {
    auto* state = reinterpret_cast<ViewState*>(argument);
    for (;;) {
        receiveSyncSignal(fallbackWake, state->workerWake);
        if (receiveSyncSignal(0, state->workerStop) == 0) break;
        const std::vector<QueuedNotification> batch = takeAll(*state);
        if (!batch.empty()) handleBatch(*state, batch);
    }
    return 0;
}

} // namespace

int startWorker(ViewState& state) {
    state.queue = listGenerate(0, nullptr);
    state.workerStop = createSyncSignal(1, 0);
    state.workerWake = createSyncSignal(0, 0);
    if (state.queue == nullptr || state.workerStop == nullptr || state.workerWake == nullptr)
        return kalmoFailed;
    state.worker = createThread(&workerMain, reinterpret_cast<KalmoWord>(&state));
    if (state.worker == nullptr) return kalmoFailed;
    if (startThread(state.worker) != 0) {
        deleteThread(state.worker);
        state.worker = nullptr;
        return kalmoFailed;
    }
    return 0;
}

void stopWorker(ViewState& state) {
    if (state.worker != nullptr) {
        setSyncSignal(state.workerStop);
        setSyncSignal(state.workerWake);
        KalmoThread* threads[1] = {state.worker};
        waitThreadTermination(-1, 1, threads);
        deleteThread(state.worker);
        state.worker = nullptr;
    }
    deleteSyncSignal(state.workerStop);
    state.workerStop = nullptr;
    emptyQueue(state);
    // Under the queue's lock: a notification arriving now neither queues nor wakes.
    lockMutex(state.queueLock);
    listDelete(state.queue);
    state.queue = nullptr;
    deleteSyncSignal(state.workerWake);
    state.workerWake = nullptr;
    unlockMutex(state.queueLock);
}

void emptyQueue(ViewState& state) {
    lockMutex(state.queueLock);
    if (state.queue != nullptr) {
        while (!listIsEmpty(state.queue)) {
            std::free(
                reinterpret_cast<void*>(listAt(state.queue, listCreateIndex(state.queue, 1))));
            listRemove(state.queue, 1);
        }
    }
    unlockMutex(state.queueLock);
}

int onNotification(Performer* performer, KalmoWord query, KalmoWord item, KalmoWord,
                   KalmoWord kind) {
    ViewState* state = viewOf(componentGetComponent(performer));
    if (state == nullptr) return 0;
    if (kind == 2) takeLeftEntry(*state, query, item);
    lockMutex(state->queueLock);
    if (state->queue != nullptr && query != -1 &&
        (query == state->mapQuery || query == state->laiQuery)) {
        auto* entry = static_cast<QueuedNotification*>(std::malloc(sizeof(QueuedNotification)));
        if (entry != nullptr) {
            *entry = QueuedNotification{query, item, kind};
            // A notification that cannot be queued is dropped.
            if (listAdd(state->queue, 0, reinterpret_cast<KalmoWord>(entry)) == 0) std::free(entry);
            else setSyncSignal(state->workerWake);
        }
    }
    unlockMutex(state->queueLock);
    return 0;
}

} // namespace tavlo
