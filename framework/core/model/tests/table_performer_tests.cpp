// Making and deleting a performer whose data is a record of tables, also when memory runs out.
#include <gtest/gtest.h>

#include "failing_heap.h"
#include "kalmo/passing.h"
#include "performer_tables.h"

namespace {

using failing_heap::failAfter;
using failing_heap::outstanding;
using failing_heap::Refusal;
using failing_heap::stopFailing;

// Checks that a performer and its data record are made together or not at all, and that deleting
// them leaves the tables they point to with their owner. Data is copied into the performer's
// record, and its tables are then reached through member pointers. The failing heap refuses a
// chosen allocation, and outstanding() tells whether a block was left behind.
struct Table {
    int (*entry)(Performer*, int);
};

struct Data {
    Table* first;
    Table* second;
};

int twice(Performer*, int value) { return 2 * value; }

// Allocation 0 is the data record, allocation 1 the performer.
TEST(TablePerformer, MemoryRunningOutGivesNullBindsNothingAndLeaksNothing) {
    // When allowed is 1, the data record already exists as the performer is refused, so it has to
    // be released again.
    for (int allowed = 0; allowed < 2; ++allowed) {
        SCOPED_TRACE(allowed);
        Table table{};
        bool bound = false;
        failAfter(allowed, Refusal::onlyTheNext);
        Performer* performer = kalmo_model::generateTablePerformer(
            nullptr, "p", 0, Data{&table, nullptr}, [&] { bound = true; });
        // Read before stopFailing and checked after it, so that the assertions run once the
        // refusing is over.
        const bool refused = failing_heap::refused() == 1;
        stopFailing();
        EXPECT_TRUE(refused);
        EXPECT_EQ(performer, nullptr);
        // Binding may run only once both allocations have succeeded, since it can change tables
        // that belong to others.
        EXPECT_FALSE(bound);
        EXPECT_EQ(outstanding(), 0);
    }
}

TEST(TablePerformer, ReachesItsTablesAndReleasesAllButThem) {
    Table table{twice};
    failAfter(-1, Refusal::onlyTheNext);
    Performer* performer =
        kalmo_model::generateTablePerformer(nullptr, "p", 7, Data{&table, nullptr}, [] {});
    ASSERT_NE(performer, nullptr);
    EXPECT_EQ(performer->context, 7);
    EXPECT_EQ(kalmo_model::roleTableOf<&Data::first>(performer), &table);
    EXPECT_EQ(kalmo_model::roleTableOf<&Data::second>(performer), nullptr);
    // The entry doubles 21 to 42, which cannot be mistaken for the fallback -1 that a null table
    // or a null performer gives.
    EXPECT_EQ(kalmo_model::callRoleEntry<&Data::first>(performer, &Table::entry, -1, 21), 42);
    EXPECT_EQ(kalmo_model::callRoleEntry<&Data::second>(performer, &Table::entry, -1, 21), -1);
    EXPECT_EQ(kalmo_model::callRoleEntry<&Data::first>(nullptr, &Table::entry, -1, 21), -1);
    EXPECT_EQ(kalmo_model::deleteTablePerformer(nullptr, performer), 0);
    // The table is a local variable, so the deletion must free the record and the performer but
    // not the table.
    EXPECT_EQ(outstanding(), 0);
    EXPECT_EQ(kalmo_model::deleteTablePerformer(nullptr, nullptr), kalmoInvalid);
}

// An interaction's own generate function: a performer that could not be made leaves the
// owner's tables as they were.
TEST(TablePerformer, AFailedPassingPerformerLeavesTheOwnersTablesAlone) {
    for (int allowed = 0; allowed < 2; ++allowed) {
        SCOPED_TRACE(allowed);
        DataTransportByPassingSinkTable sink{};
        DataTransportByPassingSourceTable source{};
        failAfter(allowed, Refusal::onlyTheNext);
        Performer* performer =
            generateDataTransportByPassingPerformer(nullptr, "p", 0, &source, &sink, nullptr);
        stopFailing();
        EXPECT_EQ(performer, nullptr);
        // Both tables start zeroed, so null fields show that nothing was written into them before
        // the failure.
        EXPECT_EQ(sink.open, nullptr);
        EXPECT_EQ(sink.signal, nullptr);
        EXPECT_EQ(source.pipe, nullptr);
        EXPECT_EQ(outstanding(), 0);
    }
}

} // namespace
