// The profile "orvik.txt": found in the documents folder or beside the program, restored at
// start-up, saved where it was found (or in the documents folder) at the end of a normal run;
// a save that fails is put to the user.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "database/records.h"
#include "orvik/text.h"
#include "diagnostics.h"
#include "shell.h"

namespace orvik {
namespace {

const char profileName[] = "orvik.txt";
const char restoreFailedMessage[] =
    "Can't restore settings. Profile (orvik.txt) corrupt, map(s) not present or memory too low.";

} // namespace

std::string documentsFolder() {
    char16_t buffer[1025] = {};
    if (systemDocumentsFolder(buffer, 1025) < 0) return std::string();
    std::string folder = orvik::text::toUtf8(buffer);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

namespace {

std::string forwardSlashes(std::string path) {
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    return path;
}

char* profileUrlIn(const std::string& directory) {
    const std::string url = "file:" + directory + "/" + profileName;
    return strdup(url.c_str());
}

// Maps whose pictures were not there cost only themselves: one message names them all, and
// the Database keeps their entries for when the files return.
void reportUnavailableMaps() {
    const auto* files = reinterpret_cast<const char*>(
        getConfig(componentDatabase, config::databaseUnavailableMaps));
    if (files == nullptr || *files == '\0') return;
    std::string message =
        "These maps' pictures are missing or unreadable. They are kept in the "
        "profile and load again once their files are back:\n";
    message += files;
    while (!message.empty() && message.back() == '\n') message.pop_back();
    logProblem(message);
    showError(message.c_str());
}

// A first profile goes to a documents folder that may not exist yet on this desktop.
void makeFolders(const std::string& path) {
    for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
        mkdir(path.substr(0, at).c_str(), 0755);
    mkdir(path.c_str(), 0755);
}

// The persistence interaction writes a section for every participant, even one that saves
// nothing; so each of the shell's own sections takes part only while it has something to keep,
// and a profile that uses none of them is saved as it always was.
void takePartWhileKept(Performer* section, bool* takesPart, bool kept) {
    ShellState& s = shell();
    if (section == nullptr || *takesPart == kept) return;
    const int changed = kept ? registerPerformer(s.persistenceInstance, 2, section)
                             : unregisterPerformer(s.persistenceInstance, 2, section);
    if (changed == kalmoOk) *takesPart = kept;
}

// One attempt at writing the profile; on failure *cause is the system's reason, 0 when none
// is known.
int writeProfile(int* cause) {
    ShellState& s = shell();
    *cause = 0;
    if (s.profileUrl == nullptr) return kalmoFailed;
    if (std::strncmp(s.profileUrl, "file:", 5) == 0) {
        std::string folder(s.profileUrl + 5);
        const size_t slash = folder.rfind('/');
        if (slash != std::string::npos && slash > 0) makeFolders(folder.substr(0, slash));
    }
    takePartWhileKept(s.placementPerformer, &s.placementTakesPart, placementToBeSaved());
    takePartWhileKept(s.mapFolderPerformer, &s.mapFolderTakesPart, mapFolderToBeSaved());
    errno = 0;
    const int saved =
        tables().initiator.save(s.persistencePerformer, s.profileDevice, s.profileUrl);
    if (saved != kalmoOk) *cause = errno;
    return saved;
}

std::string profilePath() {
    const char* url = shell().profileUrl;
    if (url == nullptr) return profileName;
    return std::strncmp(url, "file:", 5) == 0 ? url + 5 : url;
}

enum FailedSaveChoice : int { choiceRetry = 1, choiceSaveElsewhere = 2, choiceQuit = 3 };

int askAboutFailedSave(int cause) {
    std::string text = "Can't save settings to " + profilePath();
    if (cause != 0) text += std::string(": ") + std::strerror(cause);
    text += ".\n\nWithout a saved profile, this session's maps and calibrations are lost.";
    const std::u16string wide = orvik::text::toUtf16(text);
    const char16_t* const buttons[] = {u"Retry", u"Save Elsewhere...", u"Quit Without Saving"};
    messageBeep(beepError);
    return messageBoxChoose(shell().window, wide.c_str(), u"Orvik", messageBoxIconError, buttons,
                            3);
}

// The file the user picks for the profile, as a location; empty when the dialog was cancelled.
std::string chooseOtherProfile() {
    const std::string path = profilePath();
    const size_t slash = path.rfind('/');
    const std::u16string folder =
        orvik::text::toUtf16(slash == std::string::npos ? std::string() : path.substr(0, slash));
    char16_t file[1025] = u"orvik.txt";
    PlatformOpenFile request{};
    request.owner = shell().window;
    request.filter = u"Profiles\0*.txt\0All Files\0*\0";
    request.filterIndex = 1;
    request.file = file;
    request.fileCapacity = 1025;
    request.initialDirectory = folder.c_str();
    request.title = u"Save Profile As";
    request.flags = openFileForSaving | openFilePathMustExist;
    if (fileDialogOpen(&request) != 1) return std::string();
    return "file:" + orvik::text::toUtf8(file);
}

} // namespace

int restoreProfile() {
    ShellState& s = shell();
    const std::vector<std::string> candidates = {documentsFolder(),
                                                 forwardSlashes(s.programDirectory)};
    systemSetBusyCursor(1);
    int result = kalmoOk;
    bool found = false;
    for (const std::string& candidate : candidates) {
        if (candidate.empty()) continue;
        char* url = profileUrlIn(candidate);
        if (url == nullptr) {
            result = kalmoFailed;
            break;
        }
        // The map view and the Database read the profile's name while restoring.
        char* previous = s.profileUrl;
        s.profileUrl = url;
        result = tables().initiator.restore(s.persistencePerformer, s.profileDevice, url);
        if (result == kalmoOk) {
            std::free(previous);
            found = true;
            break;
        }
        s.profileUrl = previous;
        std::free(url);
        if (result != kalmoNoSuchTable) break;
        result = kalmoOk;
    }
    systemSetBusyCursor(0);
    if (result != kalmoOk) {
        showError(restoreFailedMessage);
        return result;
    }
    if (found) reportUnavailableMaps();
    if (!found) {
        const std::string folder = documentsFolder();
        char* url = profileUrlIn(folder.empty() ? forwardSlashes(s.programDirectory) : folder);
        if (url == nullptr) return kalmoFailed;
        std::free(s.profileUrl);
        s.profileUrl = url;
        s.newProfile = true;
    }
    return kalmoOk;
}

int saveProfile() {
    ShellState& s = shell();
    for (;;) {
        int cause = 0;
        const int saved = writeProfile(&cause);
        if (saved == kalmoOk) return kalmoOk;
        const int choice = askAboutFailedSave(cause);
        if (choice == choiceSaveElsewhere) {
            const std::string location = chooseOtherProfile();
            char* copy = location.empty() ? nullptr : strdup(location.c_str());
            if (copy != nullptr) {
                std::free(s.profileUrl);
                s.profileUrl = copy;
            }
            continue;
        }
        // Quit, or a box that could not be shown: this session's state is given up.
        if (choice != choiceRetry) return saved;
    }
}

} // namespace orvik
