// Quillan's private data and the operations its handlers share.
#pragma once

#include "kalmo.h"
#include "orvik/config_keys.h"
#include "platform/platform.h"

namespace quillan {

namespace config = orvik::config;

inline constexpr int listControlId = 20000;

// What access hands back to release the data it gave.
using ReleaseRoutine = void (*)(void* data);

// List-data mode: an item's texts, shown one per row.
struct ListDataEntry {
    KalmoWord item;
    char16_t** texts; // ends with a null entry
    ReleaseRoutine release;
    int count;
};

// One column per query of the data specification. In the usual mode its entries are item
// handles; in list-data mode they are ListDataEntry records.
struct Column {
    KalmoWord query;
    bool listData;
    Vector* entries;
};

struct QuillanState {
    Performer* component = nullptr;
    PlatformWindow* list = nullptr;
    Vector* columns = nullptr; // Column* words, in specification order
    // The second kind of rows ("quillanMoreRows"), after the first column's rows: its query
    // while open, and its item handles in row order.
    bool moreOpen = false;
    KalmoWord moreQuery = 0;
    Vector* moreEntries = nullptr;
};

QuillanState* stateOf(Performer* component);

// Opens the specification's queries and shows their items. kalmoOk; kalmoNotFound when a query
// could not be opened (the columns before it stay); kalmoFailed when memory ran out.
// Shares the list's width among its columns as the opening did.
void fitColumns(QuillanState& state);
int openSpecification(QuillanState& state);
// Removes every column and row, closing the queries.
void clearList(QuillanState& state);
// A provider's news about an item of one of the columns' queries.
void addItem(QuillanState& state, KalmoWord query, KalmoWord item);
void removeItem(QuillanState& state, KalmoWord query, KalmoWord item);
// A provider's news that an item of the second kind changed: its row is shown anew.
void refreshItem(QuillanState& state, KalmoWord query, KalmoWord item);

Column* columnAt(QuillanState& state, int index);
int columnCount(QuillanState& state);
// The item that row shows in the first column, or 0.
KalmoWord itemOfRow(QuillanState& state, int row);
// The row of the item in the first column, or -1.
int rowOfItem(QuillanState& state, KalmoWord item);
// Rows the list shows: the first column's, then those of the second kind.
int rowCount(QuillanState& state);
// Rows of the first column alone; rows from there on are of the second kind.
int firstColumnRowCount(QuillanState& state);

// The control's notification forwarded by the shell; the answer word.
KalmoWord answerNotification(QuillanState& state, const PlatformNotifyHeader* header);

} // namespace quillan
