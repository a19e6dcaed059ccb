// A drawing instance with a host and drawers whose handlers write down what they were asked.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kalmo/concurrency.h"
#include "kalmo/drawing.h"

namespace drawing_test {

// What every handler of one fixture appends to, in call order, with the performer's name.
struct Journal {
    std::vector<std::string> calls;
    std::vector<const GeometryObject*> areas;
    int redrawAnswer = 0;
};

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

inline GeometryRecord screenRectangle(int x0, int y0, int x1, int y1) {
    GeometryRecord record{};
    geometryInitObject(&record.header, geometryKindRectangle, geometryTypeScreen);
    const int values[] = {x0, y0, x1, y1};
    for (int i = 0; i < 4; ++i) geometrySetScalar(&record.header, i, values[i]);
    return record;
}

inline GeometryPointRecord screenPoint(int x, int y) {
    GeometryPointRecord record{};
    geometryInitObject(&record.header, geometryKindPoint, geometryTypeScreen);
    geometrySetScalar(&record.header, 0, x);
    geometrySetScalar(&record.header, 1, y);
    return record;
}

struct Drawer {
    DrawingDrawerTable table{};
    Performer* performer = nullptr;
};

class DrawingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(initConcurrency(), 0); }

    void SetUp() override {
        interaction = drawingInteractionInit();
        ASSERT_NE(interaction, nullptr);
        instance = interaction->produce(interaction, 2);
        ASSERT_NE(instance, nullptr);
        hostTable.areaRefusalHandler = recordAreaRefusal;
        hostTable.levelRefusalHandler = recordLevelRefusal;
        hostTable.redrawRequestHandler = recordRedraw;
        host = generateDrawingPerformer(instance, "host", reinterpret_cast<KalmoWord>(&journal),
                                        &hostTable, nullptr);
        ASSERT_NE(host, nullptr);
        ASSERT_EQ(registerPerformer(instance, 0, host), 0);
    }

    void TearDown() override {
        for (Drawer* drawer : drawers) {
            EXPECT_EQ(deleteDrawingPerformer(instance, drawer->performer), 0);
            delete drawer;
        }
        EXPECT_EQ(deleteDrawingPerformer(instance, host), 0);
        EXPECT_EQ(interaction->dump(instance), 0);
        std::free(interaction);
    }

    // A drawer registered in role 1 whose draw handler writes into the journal.
    Performer* addDrawer(const char* name) {
        auto* drawer = new Drawer;
        drawer->table.drawHandler = recordDraw;
        drawer->performer = generateDrawingPerformer(
            instance, name, reinterpret_cast<KalmoWord>(&journal), nullptr, &drawer->table);
        EXPECT_NE(drawer->performer, nullptr);
        EXPECT_EQ(registerPerformer(instance, 1, drawer->performer), 0);
        drawers.push_back(drawer);
        return drawer->performer;
    }

    static DrawingDrawerTable* drawerTable(Performer* performer) {
        return static_cast<DrawingPerformerData*>(performer->data)->drawer;
    }

    int draw(const GeometryObject* area) { return hostTable.draw(host, area); }

    Interaction* interaction = nullptr;
    InteractionInstance* instance = nullptr;
    Journal journal;
    DrawingHostTable hostTable{};
    Performer* host = nullptr;
    std::vector<Drawer*> drawers;
};

} // namespace drawing_test
