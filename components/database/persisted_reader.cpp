// Reading the persisted section back, map block by map block.
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "persisted_reader.h"
#include "samples.h"

namespace database {
namespace {

// Lines of a text, each up to its line feed or the end of the text.
class LineReader {
public:
    explicit LineReader(const char* text) : rest_(text) {}
    // The next line; false at the end of the text.
    bool next(std::string_view& line) {
        if (*rest_ == '\0') return false;
        const char* end = std::strchr(rest_, '\n');
        if (end == nullptr) {
            line = std::string_view(rest_);
            rest_ += line.size();
        } else {
            line = std::string_view(rest_, static_cast<std::size_t>(end - rest_));
            rest_ = end + 1;
        }
        return true;
    }
    // The next line without taking it; false at the end of the text.
    bool peek(std::string_view& line) const {
        LineReader copy = *this;
        return copy.next(line);
    }
    // Where the next line begins.
    const char* position() const { return rest_; }

private:
    const char* rest_;
};

// A point of the text into the sample's point of another type; false when the line is not a
// point or its scalars do not convert.
bool decodePoint(std::string_view line, GeometryPointRecord& point) {
    std::string copy(line);
    GeometryObject* decoded = geometryDecodeObject(copy.c_str());
    const bool done = decoded != nullptr && decoded->kind == geometryKindPoint &&
                      geometryConvert(&point.header, decoded) == 1;
    std::free(decoded);
    return done;
}

// Reads the sample lines after a block's "(" into samples, up to and including its ")".
// 0, -10 for a line that does not decode or a text that ends first (the rest of the block
// is then passed over, so the next map can still be read), -1 when memory ran out.
int readBlock(LineReader& lines, List* samples) {
    // A line "map" is never a sample: it begins the next block even when ")" is missing.
    const auto sampleLineFollows = [&lines](std::string_view& line) {
        return lines.peek(line) && line != ")" && line != "map" && lines.next(line);
    };
    for (;;) {
        std::string_view mapLine;
        std::string_view worldLine;
        if (!lines.peek(mapLine) || mapLine == "map") return kalmoBadCalibration;
        lines.next(mapLine);
        if (mapLine == ")") return kalmoOk;
        CalibrationSample* sample = makeSample(0, 0, 0, 0);
        if (sample == nullptr) return kalmoFailed;
        const bool decoded = decodePoint(mapLine, sample->mapPoint) &&
                             sampleLineFollows(worldLine) &&
                             decodePoint(worldLine, sample->worldPoint);
        if (!decoded) {
            std::free(sample);
            std::string_view line;
            while (lines.peek(line) && line != "map") {
                lines.next(line);
                if (line == ")") break;
            }
            return kalmoBadCalibration;
        }
        if (!listAdd(samples, 0, reinterpret_cast<KalmoWord>(sample))) {
            std::free(sample);
            return kalmoFailed;
        }
    }
}

} // namespace

int readBudgetLine(const char* text, std::string_view* line, std::int64_t* bytes,
                   const char** rest) {
    static constexpr std::string_view key = "databasePictureBudget=";
    if (text == nullptr || std::strncmp(text, key.data(), key.size()) != 0) return 0;
    LineReader lines(text);
    std::string_view whole;
    lines.next(whole);
    const std::string_view value = whole.substr(key.size());
    constexpr std::int64_t largest = std::int64_t{1} << 20;
    std::int64_t megabytes = 0;
    if (value.empty() || value.size() > 7) return kalmoNotHandled;
    for (const char c : value) {
        if (c < '0' || c > '9') return kalmoNotHandled;
        megabytes = megabytes * 10 + (c - '0');
    }
    if (megabytes < 1 || megabytes > largest) return kalmoNotHandled;
    *line = whole;
    *bytes = megabytes << 20;
    *rest = lines.position();
    return 1;
}

int readPersistedText(const char* text, MapBlockSink sink, void* context) {
    if (text == nullptr) return kalmoOk;
    int status = kalmoOk;
    const auto keep = [&status](int result) {
        if (status == kalmoOk) status = result;
    };
    LineReader lines(text);
    List* samples = listGenerate(0, nullptr);
    if (samples == nullptr) return kalmoFailed;
    for (;;) {
        std::string_view kindLine;
        std::string_view sourceLine;
        if (!lines.next(kindLine) || kindLine.empty() || !lines.next(sourceLine) ||
            sourceLine.empty())
            break;
        std::string_view open;
        const bool hasBlock = lines.peek(open) && open == "(";
        int blockStatus = kalmoOk;
        const char* blockStart = lines.position();
        if (hasBlock) {
            lines.next(open);
            blockStatus = readBlock(lines, samples);
        }
        const std::string_view calibrationLines(
            blockStart, static_cast<std::size_t>(lines.position() - blockStart));
        const std::string kind(kindLine);
        const std::string source(sourceLine);
        const int added = sink(context, kind.c_str(), source.c_str(), calibrationLines, samples);
        releaseSampleList(samples);
        if (added != kalmoOk) {
            keep(added);
            break;
        }
        keep(blockStatus);
        if (!hasBlock) break;
    }
    listDelete(samples);
    return status;
}

} // namespace database
