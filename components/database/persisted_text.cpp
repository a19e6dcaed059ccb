// The section "databasePersistence": every map's source and calibration samples.
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "database_lock.h"
#include "database_operations.h"
#include "persisted_reader.h"
#include "persisted_text.h"

namespace database {
namespace {

bool append(Buffer* buffer, std::string_view text) {
    return text.empty() ||
           bufferAppend(buffer, text.data(), static_cast<int>(text.size())) != nullptr;
}

bool appendObject(Buffer* buffer, const GeometryObject* object) {
    char* text = geometryEncodeObject(object);
    const bool done = text != nullptr && append(buffer, text) && append(buffer, "\n");
    std::free(text);
    return done;
}

bool appendMap(Buffer* buffer, const MapPayload& map) {
    if (!append(buffer, "map\n") || !append(buffer, map.source) || !append(buffer, "\n(\n"))
        return false;
    List* samples = map.calibrationSamples;
    for (ListIndex i = listCreateIndex(samples, 1); i != nullptr; listIndexInc(&i)) {
        const auto* sample = reinterpret_cast<const CalibrationSample*>(listAt(samples, i));
        if (!appendObject(buffer, &sample->mapPoint.header) ||
            !appendObject(buffer, &sample->worldPoint.header)) {
            return false;
        }
    }
    return append(buffer, ")\n");
}

} // namespace

int saveText(DatabaseState& state, char** text) {
    if (text == nullptr) return kalmoFailed;
    Buffer* buffer = bufferGenerate();
    if (buffer == nullptr) return kalmoFailed;
    bool built = true;
    {
        StateLock hold(state);
        for (ListIndex i = listCreateIndex(state.mapRecords, 1); built && i != nullptr;
             listIndexInc(&i)) {
            const auto* record = reinterpret_cast<const Record*>(listAt(state.mapRecords, i));
            built = appendMap(buffer, *static_cast<const MapPayload*>(record->payload));
        }
    }
    if (!built || bufferAppend(buffer, "", 1) == nullptr) {
        bufferDelete(buffer);
        return kalmoFailed;
    }
    int length = 0;
    *text = bufferUnlink(buffer, &length);
    bufferDelete(buffer);
    return kalmoOk;
}

int restoreText(DatabaseState& state, const ApplicationValues& values, const char* text) {
    struct Context {
        DatabaseState* state;
        const ApplicationValues* values;
    } context{&state, &values};
    return readPersistedText(
        text,
        [](void* raw, const char* kind, const char* source, List* samples) {
            auto* c = static_cast<Context*>(raw);
            return addMap(*c->state, *c->values, kind, source, samples, false, nullptr);
        },
        &context);
}

} // namespace database
