// Validating a written file against the published GPX 1.1 schema with xmllint.
#pragma once

#include <cstdio>
#include <cstdint>
#include <string>

#include "gpx_reader.h"

namespace tracks_test {

inline const std::string gpxSchema = ORVIK_SOURCE_DIR "/tests/data/gpx/gpx-1.1.xsd";

// True when xmllint accepts the file; *report is what it said.
inline bool validatesAgainstSchema(const std::string& path, std::string* report) {
    const std::string command =
        "xmllint --noout --nonet --schema '" + gpxSchema + "' '" + path + "' 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return false;
    report->clear();
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) *report += buffer;
    return pclose(pipe) == 0;
}

inline std::string readWhole(const std::string& path) {
    std::string text, error;
    tracks::readWholeFile(path.c_str(), SIZE_MAX, &text, &error);
    return text;
}

inline void writeWhole(const std::string& path, const std::string& text) {
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
}

} // namespace tracks_test
