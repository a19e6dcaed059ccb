// Felmar loaded for the tests, its device requests, a private folder, whole-file reads, writes.
#include "felmar_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace felmar_test {

// Gives the tests whole-file reads and writes, a temporary folder that cleans up after itself, and
// a loaded Felmar whose device can be called directly. The LoadedFelmar constructor loads the
// component and joins it to persistence; write and read then reach the device through the
// performer's data, so they need a join that succeeded.
std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeWholeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

bool fileExists(const std::string& path) { return std::filesystem::exists(path); }

TemporaryFolder::TemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "felmar-XXXXXX").string();
    // mkdtemp fills in the X's in place. If it fails, path_ stays empty and the destructor removes
    // nothing.
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    // With an error code remove_all reports failures without throwing a filesystem error out of
    // the destructor.
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

LoadedFelmar::LoadedFelmar() {
    // Returning here leaves loadResult at -100.
    if (!standIn.ok()) return;
    loadResult = standIn.load("Felmar", &component);
    if (loadResult != 0 || component == nullptr) return;
    persistence = standIn.join(component, orvik_standin::Kind::persistence).performer;
}

int LoadedFelmar::write(const char* location, const char* const* names, const char* const* texts,
                        int count) {
    auto* data = static_cast<PersistencePerformerData*>(persistence->data);
    return data->device->write(persistence, location, names, texts, count);
}

int LoadedFelmar::read(const char* location, char*** names, char*** texts, int* count) {
    auto* data = static_cast<PersistencePerformerData*>(persistence->data);
    return data->device->read(persistence, location, names, texts, count);
}

} // namespace felmar_test
