// A drawing instance with a host and drawers whose handlers write down what they were asked.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "instance_fixture.h"
#include "kalmo/drawing.h"
#include "screen_shapes.h"

namespace drawing_test {

using kalmo_test_support::screenPoint;
using kalmo_test_support::screenRectangle;

// What every handler of one fixture appends to, in call order, with the performer's name.
struct Journal {
    std::vector<std::string> calls;
    // Filled by draws and redraws but not by refusals, so an index here need not match the one in
    // calls. The pointers are kept as passed, without copying the geometry.
    std::vector<const GeometryObject*> areas;
    // What the host's redraw handler returns; a test sets it to see the answer travel back to the
    // drawer.
    int redrawAnswer = 0;
};

// The context word carries the journal's address, as SetUp and addDrawer pass it. A performer made
// with any other context must not use these handlers.
inline Journal* journalOf(Performer* performer) {
    return reinterpret_cast<Journal*>(performer->context);
}

inline int recordDraw(Performer* drawer, const GeometryObject* area) {
    journalOf(drawer)->calls.push_back(std::string("draw ") + drawer->name);
    journalOf(drawer)->areas.push_back(area);
    return 0;
}

inline int recordAreaRefusal(Performer* host, Performer* drawer) {
    journalOf(host)->calls.push_back(std::string("area refused ") + drawer->name);
    return 0;
}

inline int recordLevelRefusal(Performer* host, Performer* drawer) {
    journalOf(host)->calls.push_back(std::string("level refused ") + drawer->name);
    return 0;
}

inline int recordRedraw(Performer* host, const GeometryObject* area) {
    journalOf(host)->calls.push_back("redraw");
    journalOf(host)->areas.push_back(area);
    return journalOf(host)->redrawAnswer;
}

// Keeps the table beside its performer because the performer's data only points to it. The table
// starts zeroed, so a handler not set is null and drawArea skips it.
struct Drawer {
    DrawingDrawerTable table{};
    Performer* performer = nullptr;
};

class DrawingTest : public kalmo_test_support::InstanceFixture<drawingInteractionInit,
                                                               deleteDrawingPerformer, Drawer, 2> {
protected:
    void SetUp() override {
        InstanceFixture::SetUp();
        // A fatal assertion in the base only returns from the base's own SetUp, so this check
        // keeps the code below from using an instance that was not made.
        if (HasFatalFailure()) return;
        hostTable.areaRefusalHandler = recordAreaRefusal;
        hostTable.levelRefusalHandler = recordLevelRefusal;
        hostTable.redrawRequestHandler = recordRedraw;
        host = generateDrawingPerformer(instance, "host", reinterpret_cast<KalmoWord>(&journal),
                                        &hostTable, nullptr);
        ASSERT_NE(host, nullptr);
        ASSERT_EQ(registerPerformer(instance, 0, host), 0);
    }

    void TearDown() override {
        // Deleting the host locks the instance it belongs to, so it has to happen before the base
        // takes the instance down.
        EXPECT_EQ(deleteDrawingPerformer(instance, host), 0);
        InstanceFixture::TearDown();
    }

    // A drawer registered in role 1 whose draw handler writes into the journal.
    Performer* addDrawer(const char* name) {
        // The performer will point into this record's table, so the record must keep its address
        // while more drawers are added.
        Drawer& drawer = addParticipantRecord();
        drawer.table.drawHandler = recordDraw;
        drawer.performer = generateDrawingPerformer(
            instance, name, reinterpret_cast<KalmoWord>(&journal), nullptr, &drawer.table);
        EXPECT_NE(drawer.performer, nullptr);
        EXPECT_EQ(registerPerformer(instance, 1, drawer.performer), 0);
        return drawer.performer;
    }

    // Lets a test call the entries the framework wrote into the table; the performer must have
    // been made with a drawing data record.
    static DrawingDrawerTable* drawerTable(Performer* performer) {
        return static_cast<DrawingPerformerData*>(performer->data)->drawer;
    }

    // Goes through the entry in the host's table, so it also checks that generateDrawingPerformer
    // filled it in.
    int draw(const GeometryObject* area) { return hostTable.draw(host, area); }

    Journal journal;
    DrawingHostTable hostTable{};
    Performer* host = nullptr;
};

} // namespace drawing_test
