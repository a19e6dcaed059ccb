// The Database's own bookkeeping: records with their payloads, queries with their items, and
// the component state that holds them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "database/records.h"
#include "kalmo.h"
#include "query_language.h"
#include "samples.h"

namespace database {

enum RecordKind : int {
    recordKindMap = 1,
    recordKindLai = 2,
    recordKindGpx = 3, // a row of the table "gpx": GpxRowPayload
};

struct Record {
    KalmoWord identity; // unique among live records, never 0
    CalendarTime created;
    CalendarTime modified;
    int kind;      // RecordKind
    void* payload; // MapPayload*, LaiPayload* or GpxRowPayload*
};

struct Query;
struct TrackKeeping;
struct GpxRowChanges;

struct Item {
    KalmoWord handle; // the item handle users hold
    Query* query;
    Record* record;
};

struct Query {
    KalmoWord handle; // the query handle users hold
    int kind;         // the record kind it ranges over
    Performer* user;  // the opener, the target of its notifications
    bool hasSelect;
    SelectList select;
    bool hasFilter;
    Filter filter;
    Vector* result; // Item* words, in order
    int count;
};

// Handles stay below 2^31, so that a handle printed with "%d" reads back as itself. A handle
// is never given out twice while its item, query or record lives, and after it died only
// once the counter wrapped.
class HandleCounter {
public:
    template <typename InUse>
    KalmoWord next(InUse inUse) {
        for (;;) {
            last_ = last_ >= maximum_ ? 1 : last_ + 1;
            if (!inUse(last_)) return last_;
        }
    }

private:
    static constexpr KalmoWord maximum_ = 0x7fffffff;
    KalmoWord last_ = 0;
};

// A map of the profile whose picture did not load at restore (a file on a medium not yet
// mounted, a file moved away): kept as it was read, so that the next save writes it back
// unchanged and it loads again once its file returns.
struct KeptMapEntry {
    std::string source;           // the source line
    std::string calibrationLines; // "(" through ")", as read; empty when the block had none
    std::size_t mapsBefore;       // loaded maps that came before it, which it is saved after
};

struct DatabaseState {
    Performer* component = nullptr;
    List* mapRecords = nullptr; // Record*, in the order of loading
    List* laiRecords = nullptr; // Record*, the one made at start
    List* mapQueries = nullptr; // Query*, in the order of opening
    List* laiQueries = nullptr;
    List* gpxRecords = nullptr; // Record*, the waypoints then the opened files, see gpx_rows.h
    List* gpxQueries = nullptr;
    GpxRowChanges* gpxChanges = nullptr; // what deleting rows asks of the tracks; gpx_rows.h
    KalmoWord positionChannel = 0;
    bool channelOpen = false;
    std::vector<KeptMapEntry> keptMaps; // in the order of the profile
    // The files of the kept maps, one per line: the text behind the configuration value
    // "databaseUnavailableMaps".
    std::string unavailableFiles;
    // The projections (PROJ definitions) of the maps drawn in one, by record identity: the
    // calibration file beside the picture gives it, the samples alone cannot.
    std::unordered_map<KalmoWord, std::string> projections;
    // The last added map's calibration file ("databaseCalibrationFile") and the problems of
    // the calibration files refused since the last load request
    // ("databaseCalibrationProblems", one a line).
    std::string calibrationFile;
    std::string calibrationProblems;
    // The profile's picture budget line as read, saved back first; empty when it had none.
    std::string budgetLine;
    std::int64_t pictureBudget = 0; // its bytes, behind "databasePictureBudget"; 0 without
    TrackKeeping* tracks = nullptr; // its own lock; see track_keeping.h

    // The lock over all of the above and over the lookups below. See database_lock.h.
    KalmoMutex* lock = nullptr;
    bool ownLock = false;

    std::unordered_map<KalmoWord, Item*> items;
    std::unordered_map<KalmoWord, Query*> queries;
    // Items and queries draw from one counter, so that no query handle is ever taken for a
    // live item's handle (an "id" filter) or the other way round.
    HandleCounter handles;
    HandleCounter recordIdentities;
};

// The state of the component that owns a component-side performer, or null before start.
DatabaseState* stateOf(Performer* performer);
DatabaseState* stateOfComponent(Performer* component);

// A handle for a new item or query.
KalmoWord newHandle(DatabaseState& state);

// Lookups; null for handles that are not live.
Item* findItem(DatabaseState& state, KalmoWord handle);
Query* findQuery(DatabaseState& state, KalmoWord handle);

// The record lists and query lists of a kind; null for another kind.
List* recordsOfKind(DatabaseState& state, int kind);
List* queriesOfKind(DatabaseState& state, int kind);

// A new record of the kind with the payload, its times set to now and a fresh identity;
// null when memory ran out. Not yet in any list.
Record* makeRecord(DatabaseState& state, int kind, void* payload);
// Releases a record with everything it holds, as at stop.
void releaseRecord(Record* record);

// A new map payload without samples for the picture loaded from the source; null when memory
// ran out (the picture then stays the caller's).
MapPayload* makeMapPayload(const char* source, const char* path, Image* picture);
// Releases the payload with its name, source, samples and picture.
void releaseMapPayload(MapPayload* payload);
// A new LAI payload at (0, 0); null when memory ran out.
LaiPayload* makeLaiPayload();

// Makes the item (query, record), puts it at the end of the query's result and counts it.
// Null when memory ran out (nothing changed).
Item* addItem(DatabaseState& state, Query* query, Record* record);
// The position in the query's result of the first item whose record is this one; -1 if none.
int findItemOfRecord(Query* query, Record* record);
// Takes the item at the position out of the query's result and releases it.
void removeItemAt(DatabaseState& state, Query* query, int position);

// Releases a query's select list, filter, items and result, and the query; it must already
// be out of its query list.
void releaseQuery(DatabaseState& state, Query* query);

} // namespace database
