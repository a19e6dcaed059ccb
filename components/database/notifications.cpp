// Telling the users of open queries that a record entered, left or changed.
#include <vector>

#include "database_operations.h"

namespace database {
namespace {

// The handles of the open queries of a kind, taken before any handler runs so that a handler
// that opens or closes queries does not disturb the walk. A handful of queries is the rule;
// they fit without allocating.
class QuerySnapshot {
public:
    explicit QuerySnapshot(List* queries) {
        for (ListIndex i = queries ? listCreateIndex(queries, 1) : nullptr; i != nullptr;
             listIndexInc(&i)) {
            const KalmoWord handle = reinterpret_cast<Query*>(listAt(queries, i))->handle;
            if (count_ < inlineCapacity) {
                inline_[count_++] = handle;
            } else {
                try {
                    more_.push_back(handle);
                } catch (...) {
                    // Memory ran out: the queries past this point go untold.
                    break;
                }
            }
        }
    }
    std::size_t size() const { return count_ + more_.size(); }
    KalmoWord operator[](std::size_t i) const {
        return i < count_ ? inline_[i] : more_[i - count_];
    }

private:
    static constexpr std::size_t inlineCapacity = 16;
    KalmoWord inline_[inlineCapacity] = {};
    std::size_t count_ = 0;
    std::vector<KalmoWord> more_;
};

void send(DatabaseState& state, Query* query, KalmoWord item, const char* detail, int kind) {
    componentDataTransportBySharingNotify(state.component, query->user, query->handle, item,
                                          reinterpret_cast<KalmoWord>(detail), kind);
}

} // namespace

bool recordAccepted(DatabaseState& state, const Query& query, Record* record) {
    struct Context {
        DatabaseState* state;
        Record* record;
    } context{&state, record};
    FilterSubject subject{};
    if (record->kind == recordKindMap) {
        subject.source = static_cast<MapPayload*>(record->payload)->source;
    }
    subject.context = &context;
    subject.isItemOfRecord = [](const void* raw, std::int64_t handle) {
        const auto* c = static_cast<const Context*>(raw);
        const Item* item = findItem(*c->state, static_cast<KalmoWord>(handle));
        return item != nullptr && item->record == c->record;
    };
    return evaluateFilter(query.filter, subject);
}

Record* findRecordLocked(DatabaseState& state, int kind, KalmoWord identity) {
    List* records = recordsOfKind(state, kind);
    for (ListIndex i = records ? listCreateIndex(records, 1) : nullptr; i != nullptr;
         listIndexInc(&i)) {
        auto* record = reinterpret_cast<Record*>(listAt(records, i));
        if (record->identity == identity) return record;
    }
    return nullptr;
}

void notifyLocked(DatabaseState& state, Record* record, const char* detail, int kind) {
    const QuerySnapshot snapshot(queriesOfKind(state, record->kind));
    for (std::size_t i = 0; i < snapshot.size(); ++i) {
        Query* query = findQuery(state, snapshot[i]);
        if (query == nullptr) continue;
        if (kind == notificationEntered) {
            // Rows of the table "gpx" come as the user opens files and marks places, and are
            // meant to show at once.
            if (query->hasFilter ? !recordAccepted(state, *query, record)
                                 : record->kind != recordKindGpx)
                continue;
            Item* item = addItem(state, query, record);
            if (item != nullptr) send(state, query, item->handle, detail, kind);
            continue;
        }
        const int position = findItemOfRecord(query, record);
        if (position < 0) continue;
        const KalmoWord item = reinterpret_cast<Item*>(vectorAt(query->result, position))->handle;
        send(state, query, item, detail, kind);
        if (kind == notificationLeft) {
            // The handler may have closed the query or moved its items.
            Query* still = findQuery(state, snapshot[i]);
            Item* left = findItem(state, item);
            if (still != nullptr && left != nullptr && left->query == still) {
                const int now = findItemOfRecord(still, record);
                if (now >= 0) removeItemAt(state, still, now);
            }
        }
    }
}

} // namespace database
