// Rows of the table "gpx": in step with the tracks, deleted through the Database's own thread.
#include "gpx_rows.h"

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "database_lock.h"
#include "database_operations.h"
#include "orvik/config_keys.h"
#include "orvik/records.h"
#include "orvik/text.h"
#include "platform/platform.h"

namespace database {

// Keeps the records of the gpx table matched to the rows the tracks report, and carries row
// deletions over to the tracks in the background. A deletion enters a queue as a copy of its row;
// a worker thread wakes, drains the queue into the tracks and redraws the window. A sync drains
// the same queue first, then takes the tracks' rows and pairs them with the records under the
// state lock. The start routine must run before rows can be queued or synced, and the stop routine
// joins the worker before the shared block is freed.
struct GpxRowChanges {
    // Held while deletions are carried out, so that rows are taken from the tracks only once
    // every deletion asked for is in them.
    std::mutex applying;
    std::mutex lock; // over what follows; nothing is taken while it is held
    std::condition_variable wake;
    std::deque<GpxRowData> pending;
    bool stop = false;
    PlatformWindow* window = nullptr; // redrawn once a deletion changed what is drawn
    std::thread worker;
};

namespace {

namespace config = orvik::config;

// Copies the texts into strings of its own, so the result stays usable after the record is
// released or the state lock is dropped. A null path or name becomes an empty text.
GpxRowData dataOf(const GpxRowPayload& row) {
    GpxRowData data;
    data.kind = static_cast<int>(row.kind);
    data.path = row.path != nullptr ? row.path : "";
    data.name = row.name != nullptr ? orvik::text::toUtf8(row.name) : "";
    data.index = row.index;
    data.hasPlace = row.hasPlace != 0;
    data.latitude = row.latitude;
    data.longitude = row.longitude;
    return data;
}

GpxRowPayload* makeRowPayload(const GpxRowData& data) {
    auto* row = static_cast<GpxRowPayload*>(std::calloc(1, sizeof(GpxRowPayload)));
    if (row == nullptr) return nullptr;
    row->name = orvik::text::newWideText(data.name.c_str());
    row->path = strdup(data.path.c_str());
    // The block came zeroed from calloc and free accepts null, so one path cleans up whichever of
    // the two texts failed.
    if (row->name == nullptr || row->path == nullptr) {
        std::free(row->name);
        std::free(row->path);
        std::free(row);
        return nullptr;
    }
    row->kind = data.kind;
    row->index = data.index;
    row->hasPlace = data.hasPlace ? 1 : 0;
    row->latitude = data.latitude;
    row->longitude = data.longitude;
    return row;
}

// The index is left out of the comparison: when the waypoint at 0 goes, the one at 1 moves to 0
// and still counts as the same row.
bool sameRow(const GpxRowData& a, const GpxRowData& b) {
    return a.kind == b.kind && a.path == b.path && a.name == b.name && a.hasPlace == b.hasPlace &&
           a.latitude == b.latitude && a.longitude == b.longitude;
}

// Carries out the deletions asked for so far; true when there were any.
bool applyDeletions(DatabaseState& state) {
    GpxRowChanges& changes = *state.gpxChanges;
    // Held over the whole loop, because a row already popped may still be on its way out of the
    // tracks. A second caller waits for it here instead of finding the queue empty and going on
    // too early.
    std::lock_guard<std::mutex> applying(changes.applying);
    bool any = false;
    for (;;) {
        GpxRowData row;
        {
            std::lock_guard<std::mutex> hold(changes.lock);
            if (changes.pending.empty()) return any;
            row = std::move(changes.pending.front());
            changes.pending.pop_front();
        }
        // Runs with the queue's lock released, so queueing another deletion need not wait for this
        // one.
        deleteGpxRow(*state.tracks, row);
        any = true;
    }
}

Record* recordAt(List* records, ListIndex index) {
    return reinterpret_cast<Record*>(listAt(records, index));
}

// The record's row changes to the data in place: told before and after.
void changeRowLocked(DatabaseState& state, Record* record, const GpxRowData& data) {
    // Built before anything is told, so that running out of memory leaves the record as it was and
    // sends no notification.
    GpxRowPayload* fresh = makeRowPayload(data);
    if (fresh == nullptr) return;
    notifyLocked(state, record, "", notificationChanging);
    auto* old = static_cast<GpxRowPayload*>(record->payload);
    // Swaps the contents and not the pointers: the record's payload keeps its address, and the old
    // texts end up in the fresh block to be freed with it.
    std::swap(*old, *fresh);
    std::free(fresh->name);
    std::free(fresh->path);
    std::free(fresh);
    getLocalTime(&record->modified);
    notifyLocked(state, record, "", notificationChanged);
}

void removeRowLocked(DatabaseState& state, Record* record) {
    if (!listRemoveElement(state.gpxRecords, reinterpret_cast<KalmoWord>(record))) return;
    // Told while the items still point at the record; they are taken out only afterwards.
    notifyLocked(state, record, "", notificationLeft);
    for (List* queries : {state.mapQueries, state.laiQueries, state.gpxQueries}) {
        for (ListIndex i = listCreateIndex(queries, 1); i != nullptr; listIndexInc(&i)) {
            auto* query = reinterpret_cast<Query*>(listAt(queries, i));
            // Searches again after each removal, since positions shift and one result may hold the
            // record more than once.
            for (int at = findItemOfRecord(query, record); at >= 0;
                 at = findItemOfRecord(query, record))
                removeItemAt(state, query, at);
        }
    }
    releaseRecord(record);
}

void addRowLocked(DatabaseState& state, const GpxRowData& data) {
    GpxRowPayload* row = makeRowPayload(data);
    Record* record = row != nullptr ? makeRecord(state, recordKindGpx, row) : nullptr;
    if (record == nullptr) {
        if (row != nullptr) {
            std::free(row->name);
            std::free(row->path);
            std::free(row);
        }
        return;
    }
    // From here the record owns the row, so releasing the record frees both.
    if (!listAdd(state.gpxRecords, 0, reinterpret_cast<KalmoWord>(record))) {
        releaseRecord(record);
        return;
    }
    notifyLocked(state, record, "", notificationEntered);
}

// Pairs in passes: unchanged rows first, then rows with the same kind, path and index, and what is
// left over is removed or added. Say the records are A, B, C at 0, 1, 2 and the tracks now give B,
// C at 0, 1: the first pass keeps B and C with their new indices, and A, whose index 0 is already
// paired, is removed. Had B been renamed D at 1, the second pass would change B's record in place.
void syncLocked(DatabaseState& state, const std::vector<GpxRowData>& rows) {
    // A copy of the list, because removing rows below alters the list itself.
    std::vector<Record*> records;
    for (ListIndex i = listCreateIndex(state.gpxRecords, 1); i != nullptr; listIndexInc(&i))
        records.push_back(recordAt(state.gpxRecords, i));
    std::vector<Record*> pairedRecord(rows.size(), nullptr);
    std::vector<bool> recordPaired(records.size(), false);
    // A row that is as it was keeps its record, whatever went before it.
    for (std::size_t r = 0; r < records.size(); ++r) {
        const GpxRowData was = dataOf(*static_cast<GpxRowPayload*>(records[r]->payload));
        for (std::size_t n = 0; n < rows.size(); ++n) {
            // A row is paired once at most, so two identical waypoints keep two records.
            if (pairedRecord[n] != nullptr || !sameRow(was, rows[n])) continue;
            pairedRecord[n] = records[r];
            recordPaired[r] = true;
            static_cast<GpxRowPayload*>(records[r]->payload)->index = rows[n].index;
            break;
        }
    }
    // A waypoint renamed or a file read again stays where it was in the list.
    for (std::size_t r = 0; r < records.size(); ++r) {
        if (recordPaired[r]) continue;
        const GpxRowData was = dataOf(*static_cast<GpxRowPayload*>(records[r]->payload));
        for (std::size_t n = 0; n < rows.size(); ++n) {
            if (pairedRecord[n] != nullptr || rows[n].kind != was.kind ||
                rows[n].path != was.path || rows[n].index != was.index)
                continue;
            pairedRecord[n] = records[r];
            recordPaired[r] = true;
            // The pair stands even if memory runs out in the change; the record then keeps its old
            // data.
            changeRowLocked(state, records[r], rows[n]);
            break;
        }
    }
    for (std::size_t r = 0; r < records.size(); ++r) {
        if (!recordPaired[r]) removeRowLocked(state, records[r]);
    }
    for (std::size_t n = 0; n < rows.size(); ++n) {
        if (pairedRecord[n] == nullptr) addRowLocked(state, rows[n]);
    }
}

// The row behind an item of a "gpx" query, copied; false when the item is none.
bool rowOfItem(DatabaseState& state, KalmoWord handle, GpxRowData* data) {
    StateLock hold(state);
    Item* item = findItem(state, handle);
    if (item == nullptr || item->record->kind != recordKindGpx) return false;
    *data = dataOf(*static_cast<GpxRowPayload*>(item->record->payload));
    return true;
}

bool is(const char* key, const char* name) { return key != nullptr && std::strcmp(key, name) == 0; }

} // namespace

bool startGpxRowChanges(DatabaseState& state) {
    auto* changes = new (std::nothrow) GpxRowChanges;
    if (changes == nullptr) return false;
    // Set before the thread starts, because the worker reaches the queue through the state.
    state.gpxChanges = changes;
    try {
        changes->worker = std::thread([&state, changes] {
            std::unique_lock<std::mutex> hold(changes->lock);
            for (;;) {
                changes->wake.wait(hold,
                                   [&] { return changes->stop || !changes->pending.empty(); });
                // Reached with an empty queue only when stop is set; deletions still waiting at
                // stop are carried out first.
                if (changes->pending.empty()) return;
                // applyDeletions takes this same lock, which is not recursive, so holding on to it
                // would deadlock.
                hold.unlock();
                const bool changed = applyDeletions(state);
                hold.lock();
                if (changed && changes->window != nullptr)
                    windowInvalidate(changes->window, nullptr, 0);
            }
        });
    } catch (...) {
        delete changes;
        state.gpxChanges = nullptr;
        return false;
    }
    return true;
}

void stopGpxRowChanges(DatabaseState& state) {
    GpxRowChanges* changes = state.gpxChanges;
    if (changes == nullptr) return;
    {
        std::lock_guard<std::mutex> hold(changes->lock);
        // Set under the lock, so the worker cannot miss the wake-up between testing its condition
        // and going to sleep.
        changes->stop = true;
    }
    changes->wake.notify_all();
    if (changes->worker.joinable()) changes->worker.join();
    // A deletion asked for at the very end is still made.
    applyDeletions(state);
    state.gpxChanges = nullptr;
    delete changes;
}

void syncGpxRows(DatabaseState& state, Performer* component) {
    if (state.gpxChanges == nullptr) return;
    auto* window = reinterpret_cast<PlatformWindow*>(
        componentGetConfig(component, 1, config::orvikWindowHandle));
    {
        std::lock_guard<std::mutex> hold(state.gpxChanges->lock);
        state.gpxChanges->window = window;
    }
    // Without this, a row already gone from the table but still waiting in the queue would come
    // back with the tracks' rows and be entered as new.
    applyDeletions(state);
    const std::vector<GpxRowData> rows = gpxRowsOf(*state.tracks);
    StateLock hold(state);
    syncLocked(state, rows);
}

void queueGpxRowDeletion(DatabaseState& state, const GpxRowPayload& row) {
    GpxRowChanges* changes = state.gpxChanges;
    if (changes == nullptr) return;
    try {
        std::lock_guard<std::mutex> hold(changes->lock);
        // Copies the row, since the payload belongs to a record that is being deleted.
        changes->pending.push_back(dataOf(row));
    } catch (...) {
        return;
    }
    changes->wake.notify_one();
}

// True means the key was one of these two, not that the request succeeded.
bool putGpxRowConfig(DatabaseState& state, const char* key, KalmoWord value) {
    if (is(key, config::databaseDescribeGpxRow)) {
        auto* question = reinterpret_cast<orvik::GpxRowQuestion*>(value);
        if (question == nullptr) return true;
        GpxRowData row;
        // An item that is gone or of another table is answered with zeros; kind 0 is no
        // GpxRowKind, which lets the asker tell.
        if (!rowOfItem(state, question->item, &row)) {
            *question = orvik::GpxRowQuestion{question->item, 0, 0, 0, 0, 0};
            return true;
        }
        *question = orvik::GpxRowQuestion{question->item, row.kind,     row.index,
                                          row.hasPlace,   row.latitude, row.longitude};
        return true;
    }
    if (is(key, config::databaseExportGpxRow)) {
        const auto* request = reinterpret_cast<const orvik::GpxRowExport*>(value);
        GpxRowData row;
        if (request != nullptr && request->path != nullptr &&
            rowOfItem(state, request->item, &row)) {
            // rowOfItem has let go of the state lock by now, so the work on the tracks runs
            // outside it.
            applyDeletions(state);
            exportGpxRow(*state.tracks, row, request->path);
        }
        return true;
    }
    return false;
}

} // namespace database
