// The columns of the list: opening the data specification, rows from the provider's items,
// and clearing it all again.
#include <cstdlib>

#include "orvik/records.h"
#include "orvik/text.h"
#include "quillan_state.h"

namespace quillan {
namespace {

// Success is judged by the vector having grown by one, so callers can undo their work when it has
// not.
bool append(Vector* vector, KalmoWord word) {
    const int before = vectorSize(vector);
    vectorAppend(vector, word);
    return vectorSize(vector) == before + 1;
}

// Null when no column has the query, which is how news about a query already taken out of the
// columns gets dropped; the index is written only on a match.
Column* columnOfQuery(QuillanState& state, KalmoWord query, int* index) {
    for (int i = 0; i < columnCount(state); ++i) {
        Column* column = columnAt(state, i);
        if (column->query == query) {
            *index = i;
            return column;
        }
    }
    return nullptr;
}

// Only for columns with listData set: their words are pointers to entries, while other columns
// hold the items themselves.
ListDataEntry* entryAt(Column* column, int i) {
    return reinterpret_cast<ListDataEntry*>(vectorAt(column->entries, i));
}

// The first row of a list-data entry.
int firstRowOf(Column* column, int entryIndex) {
    // An index equal to the number of entries gives the total: with counts 2, 0 and 3, entry 2
    // starts at row 2 and index 3 gives 5.
    int row = 0;
    for (int i = 0; i < entryIndex; ++i) row += entryAt(column, i)->count;
    return row;
}

// The texts go back through the routine that came with them, before the entry that holds both
// pointers is freed.
void releaseEntry(ListDataEntry* entry) {
    if (entry == nullptr) return;
    if (entry->release != nullptr) entry->release(entry->texts);
    std::free(entry);
}

// The array ends at its first null pointer; no array at all counts as zero texts.
int textCount(char16_t** texts) {
    int n = 0;
    if (texts != nullptr)
        while (texts[n] != nullptr && n < 0x7FFFFFFF) ++n;
    return n;
}

void insertRows(QuillanState& state, int columnIndex, int at, int count) {
    // Rows are the first column's; further columns only lend texts to them.
    if (columnIndex != 0) return;
    // Ascending order puts each new row below the one before, so the rows keep the order of the
    // texts.
    for (int i = 0; i < count; ++i) listViewInsertRow(state.list, at + i);
}

} // namespace

Column* columnAt(QuillanState& state, int index) {
    return reinterpret_cast<Column*>(vectorAt(state.columns, index));
}

int columnCount(QuillanState& state) {
    return state.columns != nullptr ? vectorSize(state.columns) : 0;
}

// With list data an item takes as many rows as it has texts, otherwise exactly one.
int firstColumnRowCount(QuillanState& state) {
    Column* first = columnAt(state, 0);
    if (first == nullptr) return 0;
    if (!first->listData) return vectorSize(first->entries);
    return firstRowOf(first, vectorSize(first->entries));
}

int rowCount(QuillanState& state) {
    const int more = state.moreOpen ? vectorSize(state.moreEntries) : 0;
    return firstColumnRowCount(state) + more;
}

// The first column's rows come first and the second kind follows. With 3 first rows and 2 more,
// row 4 is index 1 of the second kind and row 5 gives 0, meaning no item.
KalmoWord itemOfRow(QuillanState& state, int row) {
    Column* first = columnAt(state, 0);
    if (first == nullptr || row < 0) return 0;
    const int firstRows = firstColumnRowCount(state);
    if (row >= firstRows) {
        const int more = row - firstRows;
        return state.moreOpen && more < vectorSize(state.moreEntries)
                   ? vectorAt(state.moreEntries, more)
                   : 0;
    }
    if (!first->listData)
        return row < vectorSize(first->entries) ? vectorAt(first->entries, row) : 0;
    // With counts 2 and 3, row 3 is past the first entry (3 < 2 fails), then 3 < 2 + 3 picks the
    // second. An entry without texts is never picked.
    int start = 0;
    for (int i = 0; i < vectorSize(first->entries); ++i) {
        ListDataEntry* entry = entryAt(first, i);
        if (row < start + entry->count) return entry->item;
        start += entry->count;
    }
    return 0;
}

// The topmost row of the item, as a list-data item may fill several; -1 when it has none.
int rowOfItem(QuillanState& state, KalmoWord item) {
    for (int row = 0; row < rowCount(state); ++row)
        if (itemOfRow(state, row) == item) return row;
    return -1;
}

// Used both while a query is being opened and for single items later, so the query must already be
// recorded in the state; an unknown one is ignored.
void addItem(QuillanState& state, KalmoWord query, KalmoWord item) {
    if (state.moreOpen && query == state.moreQuery) {
        // The second kind ends the list, so after the append its new row is the last one, rowCount
        // - 1.
        if (append(state.moreEntries, item)) listViewInsertRow(state.list, rowCount(state) - 1);
        return;
    }
    int index = 0;
    Column* column = columnOfQuery(state, query, &index);
    if (column == nullptr) return;
    if (!column->listData) {
        // No row is inserted when the append fails, which keeps the control's rows in step with
        // the entries.
        if (!append(column->entries, item)) return;
        insertRows(state, index, vectorSize(column->entries) - 1, 1);
        return;
    }
    void* data = nullptr;
    int size = 0;
    ReleaseRoutine release = nullptr;
    if (componentDataTransportBySharingAccess(
            state.component, item, 0, reinterpret_cast<KalmoWord>(&data),
            reinterpret_cast<KalmoWord>(&size), reinterpret_cast<KalmoWord>(&release)) < 0)
        return;
    auto* entry = static_cast<ListDataEntry*>(std::malloc(sizeof(ListDataEntry)));
    // The texts are already held here, so they must be given back even though no entry can own
    // them.
    if (entry == nullptr) {
        if (release != nullptr) release(data);
        return;
    }
    entry->item = item;
    entry->texts = static_cast<char16_t**>(data);
    entry->release = release;
    entry->count = textCount(entry->texts);
    // Taken before the append, the sum over all entries is the row just below the column's last
    // one, where the new texts start.
    const int at = firstRowOf(column, vectorSize(column->entries));
    if (!append(column->entries, reinterpret_cast<KalmoWord>(entry))) {
        releaseEntry(entry);
        return;
    }
    insertRows(state, index, at, entry->count);
}

// The position of the item among the rows of the second kind, or -1.
int moreIndexOf(QuillanState& state, KalmoWord query, KalmoWord item) {
    if (!state.moreOpen || query != state.moreQuery) return -1;
    for (int i = 0; i < vectorSize(state.moreEntries); ++i)
        if (vectorAt(state.moreEntries, i) == item) return i;
    return -1;
}

// Only rows of the second kind are refreshed; for any other item or query this does nothing.
void refreshItem(QuillanState& state, KalmoWord query, KalmoWord item) {
    const int at = moreIndexOf(state, query, item);
    if (at < 0) return;
    // The control asks for a row's text again only when the row is new to it.
    const int row = firstColumnRowCount(state) + at;
    listViewDeleteRow(state.list, row);
    listViewInsertRow(state.list, row);
}

void removeItem(QuillanState& state, KalmoWord query, KalmoWord item) {
    if (state.moreOpen && query == state.moreQuery) {
        const int at = moreIndexOf(state, query, item);
        if (at < 0) return;
        vectorRemove(state.moreEntries, at);
        listViewDeleteRow(state.list, firstColumnRowCount(state) + at);
        return;
    }
    int index = 0;
    Column* column = columnOfQuery(state, query, &index);
    if (column == nullptr) return;
    for (int i = 0; i < vectorSize(column->entries); ++i) {
        if (!column->listData) {
            if (vectorAt(column->entries, i) != item) continue;
            vectorRemove(column->entries, i);
            // Without list data each entry is one row, so the entry's index is also its row.
            if (index == 0) listViewDeleteRow(state.list, i);
            return;
        }
        ListDataEntry* entry = entryAt(column, i);
        if (entry->item != item) continue;
        const int first = firstRowOf(column, i);
        vectorRemove(column->entries, i);
        // From the last row up, so that a deletion does not shift those still to go: first 4 and
        // count 3 delete rows 6, 5 and 4. The entry is released only afterwards, as its count is
        // needed here.
        if (index == 0)
            for (int r = entry->count - 1; r >= 0; --r) listViewDeleteRow(state.list, first + r);
        releaseEntry(entry);
        return;
    }
}

void fitColumns(QuillanState& state) {
    const int n = vectorSize(state.columns);
    if (n <= 0) return;
    PlatformRect client{};
    windowGetClientRect(state.list, &client);
    // The share is a whole percentage: 3 columns in 400 pixels get 33 % each, 132 pixels, and 4
    // stay unused. The product is formed in long long so that it cannot overflow.
    const long long width = static_cast<long long>(100 / n) * (client.right - client.left) / 100;
    for (int c = 0; c < n; ++c) listViewSetColumnWidth(state.list, c, static_cast<int>(width));
}

// The second kind of rows, below the first column's; a query that does not open shows none.
int openMoreRows(QuillanState& state) {
    const auto* text = reinterpret_cast<const char*>(
        componentGetConfig(state.component, 0, config::quillanMoreRows));
    // Having no such rows configured, or no column to show them in, is not an error.
    if (text == nullptr || columnCount(state) == 0) return 0;
    KalmoWord query = 0;
    KalmoWord* items = nullptr;
    int count = 0;
    if (componentDataTransportBySharingOpen(state.component, text, &query, &items, &count) < 0) {
        std::free(items);
        return kalmoNotFound;
    }
    state.moreEntries = vectorGenerate(0, nullptr);
    if (state.moreEntries == nullptr) {
        std::free(items);
        componentDataTransportBySharingClose(state.component, query);
        return kalmoFailed;
    }
    // Both must be set before the loop, as addItem recognises these rows by the open flag and the
    // query.
    state.moreQuery = query;
    state.moreOpen = true;
    for (int i = 0; i < count && items != nullptr; ++i) addItem(state, query, items[i]);
    std::free(items);
    return 0;
}

void closeMoreRows(QuillanState& state) {
    if (!state.moreOpen) return;
    // Closed to news first: what the close may bring is ignored.
    state.moreOpen = false;
    vectorDelete(state.moreEntries);
    state.moreEntries = nullptr;
    componentDataTransportBySharingClose(state.component, state.moreQuery);
    state.moreQuery = 0;
}

// Returns 0 when there is nothing to show. On a failure the columns built so far stay in the
// state, where clearList can take them down.
int openSpecification(QuillanState& state) {
    const auto* spec = reinterpret_cast<const orvik::DataSpecification*>(
        componentGetConfig(state.component, 0, config::quillanDataSpec));
    if (spec == nullptr || spec->count <= 0 || spec->queries == nullptr) return 0;
    const bool listData = componentGetConfig(state.component, 0, config::quillanListData) != 0;
    const int n = spec->count > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(spec->count);
    // The count was checked to be positive, so this never divides by zero.
    const int share = 100 / n;
    PlatformRect client{};
    windowGetClientRect(state.list, &client);
    const long long width = static_cast<long long>(share) * (client.right - client.left) / 100;

    for (int c = 0; c < n; ++c) {
        KalmoWord query = 0;
        KalmoWord* items = nullptr;
        int count = 0;
        if (spec->queries[c] == nullptr ||
            componentDataTransportBySharingOpen(state.component, spec->queries[c], &query, &items,
                                                &count) < 0) {
            std::free(items);
            return kalmoNotFound;
        }
        auto* column = static_cast<Column*>(std::malloc(sizeof(Column)));
        Vector* entries = vectorGenerate(0, nullptr);
        const char* title =
            spec->titles != nullptr && spec->titles[c] != nullptr ? spec->titles[c] : "";
        char16_t* wideTitle = orvik::text::newWideText(title);
        // The append comes last in the condition: if it or an allocation before it fails, the
        // column is not in the state and everything made in this round can be freed here.
        if (column == nullptr || entries == nullptr || wideTitle == nullptr ||
            !append(state.columns, reinterpret_cast<KalmoWord>(column))) {
            std::free(column);
            if (entries != nullptr) vectorDelete(entries);
            std::free(wideTitle);
            std::free(items);
            componentDataTransportBySharingClose(state.component, query);
            return kalmoFailed;
        }
        *column = Column{query, listData, entries};
        listViewInsertColumn(state.list, c, wideTitle, c == 0 ? alignLeft : alignCentre,
                             static_cast<int>(width));
        std::free(wideTitle);
        // The column is in the state with its query by now, so addItem can find it; only the first
        // column's items insert rows.
        for (int i = 0; i < count && items != nullptr; ++i) addItem(state, query, items[i]);
        std::free(items);
    }
    // Rows of the second kind are opened only when the columns do not hold list data.
    return listData ? 0 : openMoreRows(state);
}

void clearList(QuillanState& state) {
    closeMoreRows(state);
    // Backwards, so that removing a column leaves the indexes of the remaining ones valid in both
    // the vector and the control.
    for (int c = columnCount(state) - 1; c >= 0; --c) {
        Column* column = columnAt(state, c);
        // Out of the columns first: news about its query that the close may bring is ignored.
        vectorRemove(state.columns, c);
        listViewDeleteColumn(state.list, c);
        if (column->listData)
            for (int i = 0; i < vectorSize(column->entries); ++i) releaseEntry(entryAt(column, i));
        vectorDelete(column->entries);
        componentDataTransportBySharingClose(state.component, column->query);
        std::free(column);
    }
    // The loop and closeMoreRows drop only the data behind the rows; the control's own rows go
    // here, all at once.
    listViewDeleteAllRows(state.list);
}

} // namespace quillan
