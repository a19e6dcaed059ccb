// The folder the Open Map dialog starts in: the folder of the last map chosen, kept between
// runs in the profile's "orvikOpenMap" section, which a profile without it simply lacks.
#include <cstdlib>
#include <cstring>
#include <string>

#include "orvik/text.h"
#include "section_lines.h"
#include "shell.h"

namespace orvik {
namespace {

const char folderKey[] = "mapFolder=";

// The folder as the dialog is to be given it; the text stays the shell's.
void handOnFolder() {
    ShellState& s = shell();
    if (s.components[componentOpenMap] == nullptr) return;
    putConfig(componentOpenMap, config::stivaMapFolder,
              s.mapFolder.empty() ? 0 : reinterpret_cast<KalmoWord>(s.mapFolder.c_str()));
}

int saveFolder(Performer*, char** text) {
    if (text == nullptr) return kalmoInvalid;
    const std::string& folder = shell().mapFolder;
    if (folder.empty()) {
        *text = nullptr;
        return kalmoOk;
    }
    *text = strdup((folderKey + folder + "\n").c_str());
    return *text != nullptr ? kalmoOk : kalmoFailed;
}

// The last "mapFolder=" line wins; a line without a folder, or other lines, change nothing.
int restoreFolder(Performer*, const char* text) {
    if (text == nullptr) return kalmoOk;
    ShellState& s = shell();
    s.mapFolderKept = true;
    forEachSectionLine(text, [&](const std::string& line) {
        if (line.rfind(folderKey, 0) == 0 && line.size() > std::strlen(folderKey))
            s.mapFolder = line.substr(std::strlen(folderKey));
    });
    handOnFolder();
    return kalmoOk;
}

} // namespace

PersistenceParticipantTable& mapFolderParticipant() {
    static PersistenceParticipantTable table{&saveFolder, &restoreFolder};
    return table;
}

void noteChosenMap(const char16_t* path) {
    if (path == nullptr) return;
    const std::string chosen = text::toUtf8(path);
    const size_t slash = chosen.find_last_of('/');
    if (slash == std::string::npos) return;
    // A folder the profile's lines cannot hold is not kept.
    const std::string folder = slash == 0 ? std::string("/") : chosen.substr(0, slash);
    if (folder.find_first_of("\r\n") != std::string::npos) return;
    shell().mapFolder = folder;
    handOnFolder();
}

bool mapFolderToBeSaved() {
    const ShellState& s = shell();
    return s.mapFolderKept || !s.mapFolder.empty();
}

} // namespace orvik
