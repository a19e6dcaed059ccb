// The component loader: a plug-in's library opened and its component made.
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "kalmo/control.h"

namespace {

// A plug-in "Name" in a directory is <directory>/Name.so; a name that carries its own
// extension is taken as it is.
std::string libraryPath(const char* name, const char* directory) {
    std::string path;
    if (directory && *directory) {
        path = directory;
        path += '/';
    }
    path += name;
    const char* base = std::strrchr(name, '/');
    if (!std::strchr(base ? base + 1 : name, '.')) path += ".so";
    return path;
}

int loadComponent(Performer* loader, const char* name, const char* directory,
                  Performer** component) {
    if (!loader || !name || !*name) return kalmoUnavailable;
    void* library = nullptr;
    try {
        library = dlopen(libraryPath(name, directory).c_str(), RTLD_NOW | RTLD_LOCAL);
    } catch (...) {
        return kalmoFailed;
    }
    if (!library) return kalmoUnavailable;
    // The library stays loaded for the life of the process, also when the entry is missing.
    auto generate = reinterpret_cast<GenerateComponentEntry>(dlsym(library, "generateComponent"));
    if (!generate) return kalmoUnavailable;
    Performer* made = generate(loader->instance);
    // No component made: nothing to hand back, and the caller's handle stays as it was.
    if (!made) return kalmoFailed;
    if (component) *component = made;
    return kalmoOk;
}

ComponentCtrlAndConfLoaderTable loaderTable = {loadComponent};

} // namespace

KALMO_API Performer* generateLoader(InteractionInstance* instance) {
    return generateComponentCtrlAndConfPerformer(instance, "ComponentUtilities", 0, nullptr,
                                                 nullptr, &loaderTable);
}

KALMO_API int deleteLoader(Performer* loader) {
    return deleteComponentCtrlAndConfPerformer(loader ? loader->instance : nullptr, loader);
}
