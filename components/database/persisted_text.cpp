// The section "databasePersistence": every map's source and calibration samples.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "database_lock.h"
#include "database_operations.h"
#include "persisted_reader.h"
#include "persisted_text.h"

namespace database {
namespace {

// Empty text succeeds without reaching bufferAppend, so false means one thing: the buffer could
// not take the text. Callers chain these calls with && and stop at the first failure.
bool append(Buffer* buffer, std::string_view text) {
    return text.empty() ||
           bufferAppend(buffer, text.data(), static_cast<int>(text.size())) != nullptr;
}

bool appendObject(Buffer* buffer, const GeometryObject* object) {
    char* text = geometryEncodeObject(object);
    const bool done = text != nullptr && append(buffer, text) && append(buffer, "\n");
    // Freed on success and failure alike; free accepts the null of an encoding that failed.
    std::free(text);
    return done;
}

bool appendMap(Buffer* buffer, const MapPayload& map) {
    // Leaving the map out counts as success, so saveText goes on with the maps after it.
    if (!fitsOnOneLine(map.source)) return true;
    if (!append(buffer, "map\n") || !append(buffer, map.source) || !append(buffer, "\n(\n"))
        return false;
    List* samples = map.calibrationSamples;
    for (ListIndex i = listCreateIndex(samples, 1); i != nullptr; listIndexInc(&i)) {
        const auto* sample = reinterpret_cast<const CalibrationSample*>(listAt(samples, i));
        // The map point goes before the world point because readBlock tells the two apart only by
        // their order.
        if (!appendObject(buffer, &sample->mapPoint.header) ||
            !appendObject(buffer, &sample->worldPoint.header)) {
            return false;
        }
    }
    return append(buffer, ")\n");
}

// A kept map goes back as it was read; a block that had no "(" ... ")" lines, or whose last
// line had no line feed, is completed so that the maps after it still read.
bool appendKeptMap(Buffer* buffer, const KeptMapEntry& map) {
    if (!append(buffer, "map\n") || !append(buffer, map.source) || !append(buffer, "\n"))
        return false;
    // readPersistedText stops after a block without "(", so the empty pair is what lets it reach
    // the next map.
    if (map.calibrationLines.empty()) return append(buffer, "(\n)\n");
    return append(buffer, map.calibrationLines) &&
           (map.calibrationLines.back() == '\n' || append(buffer, "\n"));
}

} // namespace

bool fitsOnOneLine(const char* text) {
    // Null does not fit either, so appendMap also leaves out a map without a source.
    return text != nullptr && std::strpbrk(text, "\n\r") == nullptr;
}

int saveText(DatabaseState& state, char** text) {
    if (text == nullptr) return kalmoFailed;
    Buffer* buffer = bufferGenerate();
    if (buffer == nullptr) return kalmoFailed;
    bool built = true;
    {
        // Held for the whole build, so that the budget line, the kept maps and the loaded maps all
        // come from one moment. What follows the block touches only the local buffer.
        StateLock hold(state);
        // It has to come first: readBudgetLine looks for its key only where the text begins.
        if (!state.budgetLine.empty())
            built = append(buffer, state.budgetLine) && append(buffer, "\n");
        // Kept maps keep their place among the loaded ones, as far as those are still there.
        std::size_t written = 0;
        auto kept = state.keptMaps.cbegin();
        // Writes the kept maps that had at most this many loaded maps before them. The cursor only
        // moves forward, so each is written once. With mapsBefore 0 and 2 and loaded maps A, B, C,
        // the order is first kept, A, B, second kept, C.
        const auto appendKeptUpTo = [&](std::size_t loaded) {
            for (; built && kept != state.keptMaps.cend() && kept->mapsBefore <= loaded; ++kept)
                built = appendKeptMap(buffer, *kept);
        };
        for (ListIndex i = listCreateIndex(state.mapRecords, 1); built && i != nullptr;
             listIndexInc(&i), ++written) {
            appendKeptUpTo(written);
            const auto* record = reinterpret_cast<const Record*>(listAt(state.mapRecords, i));
            built = built && appendMap(buffer, *static_cast<const MapPayload*>(record->payload));
        }
        // Takes the kept maps still waiting, such as one with mapsBefore 3 when only one loaded
        // map is left.
        appendKeptUpTo(SIZE_MAX);
    }
    if (!built || bufferAppend(buffer, "", 1) == nullptr) {
        bufferDelete(buffer);
        return kalmoFailed;
    }
    int length = 0;
    *text = bufferUnlink(buffer, &length);
    // The text was unlinked first, so it outlives the buffer and is the caller's to free.
    bufferDelete(buffer);
    return kalmoOk;
}

int restoreText(DatabaseState& state, const ApplicationValues& values, const char* text) {
    std::string_view budgetLine;
    std::int64_t budget = 0;
    const char* maps = text;
    const int budgetRead = readBudgetLine(text, &budgetLine, &budget, &maps);
    // A budget line that cannot be read ends the restore before any map is added or the state is
    // changed.
    if (budgetRead < 0) return budgetRead;
    if (budgetRead == 1) {
        StateLock hold(state);
        // Kept as it was read, for saveText to write back unchanged.
        state.budgetLine = std::string(budgetLine);
        state.pictureBudget = budget;
    }
    ApplicationValues withBudget = values;
    georef::FolderListings listings;
    // One set of listings serves all the addMap calls of this restore; it lives only until the
    // return.
    withBudget.listings = &listings;
    {
        StateLock hold(state);
        withBudget.pictureBudget = state.pictureBudget;
    }
    struct Context {
        DatabaseState* state;
        const ApplicationValues* values;
    } context{&state, &withBudget};
    return readPersistedText(
        maps,
        [](void* raw, const char* kind, const char* source, std::string_view calibrationLines,
           List* samples) -> int {
            auto* c = static_cast<Context*>(raw);
            std::string unloaded;
            const int added = addMap(*c->state, *c->values, kind, source, samples, false, nullptr,
                                     &unloaded, PictureLoading::headerOnly);
            // Only a missing picture whose file was named is kept. Any other failure goes back to
            // readPersistedText, which stops there.
            if (added != kalmoNotFound || unloaded.empty()) return added;
            // A picture that is not there (yet) costs only its own map, and not even that.
            DatabaseState& state = *c->state;
            StateLock hold(state);
            // The calibration lines are a view into the text being read, so the entry needs its
            // own copy. The list length is the place: 2 when two maps are loaded by now.
            state.keptMaps.push_back(
                KeptMapEntry{source, std::string(calibrationLines),
                             static_cast<std::size_t>(listLen(state.mapRecords))});
            state.unavailableFiles += unloaded;
            state.unavailableFiles += '\n';
            return kalmoOk;
        },
        &context);
}

} // namespace database
