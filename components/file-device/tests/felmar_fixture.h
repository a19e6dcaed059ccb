// Felmar loaded through the real loader by the stand-in application, and a private folder.
#pragma once

#include <string>

#include "standin.h"

namespace felmar_test {

std::string readWholeFile(const std::string& path);
void writeWholeFile(const std::string& path, const std::string& content);
bool fileExists(const std::string& path);

// A fresh folder under the temporary directory, removed with its files at destruction.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    std::string url(const std::string& name) const { return "file:" + file(name); }

private:
    std::string path_;
};

// Felmar joined to the stand-in's persistence instance under the roles it offers.
struct LoadedFelmar {
    orvik_standin::StandIn standIn;
    Performer* component = nullptr;
    Performer* persistence = nullptr;
    int loadResult = -100;

    LoadedFelmar();
    int write(const char* location, const char* const* names, const char* const* texts, int count);
    int read(const char* location, char*** names, char*** texts, int* count);
};

} // namespace felmar_test
