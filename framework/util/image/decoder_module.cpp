// Finding and remembering the image decoder module.
#include "decoder_module.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <new>

namespace kalmo_image {
namespace {

// Two threads producing their first pictures at once may both load the module; the first
// to publish wins and the other drops its copy. Atomic, so the race is no data race.
std::atomic<const DecoderModule*> remembered{nullptr};

std::mutex directoryLock;
std::string chosenDirectory;
bool directoryChosen = false;

std::string ownDirectory() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ownDirectory), &info) == 0 || info.dli_fname == nullptr) {
        return {};
    }
    std::string file = info.dli_fname;
    const std::size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string(".") : file.substr(0, slash == 0 ? 1 : slash);
}

template <typename Entry>
bool find(void* module, const char* name, Entry& entry) {
    entry = reinterpret_cast<Entry>(dlsym(module, name));
    return entry != nullptr;
}

const DecoderModule* load() {
    const std::string path = decoderDirectory() + "/" + imageDecoderModuleName;
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        return nullptr;
    }
    auto* entries = new (std::nothrow) DecoderModule{};
    // The platform calls resolve through the module, which links the platform layer.
    if (entries == nullptr || !find(module, imageDecoderEntryName, entries->decompress) ||
        !find(module, "windowGetDc", entries->getDc) ||
        !find(module, "windowReleaseDc", entries->releaseDc) ||
        !find(module, "dcGetDeviceCaps", entries->deviceCaps) ||
        !find(module, "bitmapDelete", entries->deleteBitmap)) {
        delete entries;
        dlclose(module);
        return nullptr;
    }
    // Optional: a module without it still decodes, and inspecting then fails.
    entries->inspect = reinterpret_cast<ImageInspectEntry>(dlsym(module, imageInspectEntryName));
    return entries;
}

} // namespace

const DecoderModule* decoderModule() {
    const DecoderModule* known = remembered.load(std::memory_order_acquire);
    if (known != nullptr) {
        return known;
    }
    const DecoderModule* loaded = load();
    if (loaded == nullptr) {
        return nullptr;
    }
    if (!remembered.compare_exchange_strong(known, loaded, std::memory_order_acq_rel,
                                            std::memory_order_acquire)) {
        // The module stays loaded either way; only the second record goes.
        delete loaded;
        return known;
    }
    return loaded;
}

std::string decoderDirectory() {
    std::lock_guard<std::mutex> hold(directoryLock);
    if (!directoryChosen) {
        chosenDirectory = ownDirectory();
        directoryChosen = true;
    }
    return chosenDirectory;
}

void setDecoderDirectory(const std::string& directory) {
    std::lock_guard<std::mutex> hold(directoryLock);
    chosenDirectory = directory;
    directoryChosen = true;
}

} // namespace kalmo_image
