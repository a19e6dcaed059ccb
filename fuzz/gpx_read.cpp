// GPX files and recording journals as found on disk: whatever reads is written again, and
// what we write must read back with the same points.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "gpx_reader.h"
#include "gpx_writer.h"
#include "sanitizer_options.h"
#include "track_journal.h"

namespace {

void mustReadBack(const tracks::GpxDocument& document) {
    const std::string text = tracks::gpxText(document);
    tracks::GpxDocument again;
    std::string error;
    if (!tracks::readGpx(text.data(), text.size(), &again, &error)) std::abort();
    if (tracks::pointCount(again) != tracks::pointCount(document)) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    tracks::GpxDocument document;
    std::string error;
    if (tracks::readGpx(bytes, size, &document, &error)) {
        mustReadBack(document);
    } else if (error.empty()) {
        std::abort(); // a refusal always says why
    }
    tracks::GpxDocument journalled;
    if (tracks::foldJournal(std::string(bytes, size), &journalled)) mustReadBack(journalled);
    return 0;
}
