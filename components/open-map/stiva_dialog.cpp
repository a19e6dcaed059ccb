// A request: the dialog starts in the folder of the previous choice (of this run, else the
// one the application kept) and answers by event.
#include "stiva_dialog.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "orvik/config_keys.h"
#include "orvik/text.h"

namespace stiva {

// Extensions in both cases: pictures from cameras and other systems often come in capitals, and
// the dialog's patterns match case by case.
const char16_t dialogFilter[] =
    u"Raster Maps\0*.jpg *.jpeg *.bmp *.gif *.png *.tif *.tiff *.kap "
    u"*.JPG *.JPEG *.BMP *.GIF *.PNG *.TIF *.TIFF *.KAP\0All\0*.*\0";

char16_t* folderOf(const char16_t* path, bool* failed) {
    *failed = false;
    if (path == nullptr) return nullptr;
    // Paths here are the platform's, with '/'; a '\' of an older profile counts as well.
    int last = -1;
    int length = 0;
    for (; length < fileBufferLength && path[length] != 0; ++length)
        if (path[length] == u'/' || path[length] == u'\\') last = length;
    if (last < 0) return nullptr;
    // The root's folder is the root itself, not an empty text.
    const int kept = last == 0 ? 1 : last;
    auto* folder = static_cast<char16_t*>(
        std::malloc((static_cast<std::size_t>(kept) + 1) * sizeof(char16_t)));
    if (folder == nullptr) {
        *failed = true;
        return nullptr;
    }
    std::memcpy(folder, path, static_cast<std::size_t>(kept) * sizeof(char16_t));
    folder[kept] = 0;
    return folder;
}

char16_t* startFolder(Performer* component, const char16_t* path, bool* failed) {
    char16_t* folder = folderOf(path, failed);
    if (folder != nullptr || *failed) return folder;
    // No map chosen yet in this run: the folder the application kept from an earlier one.
    const auto* kept = reinterpret_cast<const char*>(
        componentGetConfig(component, 0, orvik::config::stivaMapFolder));
    if (kept == nullptr || *kept == '\0') return nullptr;
    const std::u16string wide = orvik::text::toUtf16(kept);
    auto* copy = static_cast<char16_t*>(std::malloc((wide.size() + 1) * sizeof(char16_t)));
    if (copy == nullptr) {
        *failed = true;
        return nullptr;
    }
    std::memcpy(copy, wide.c_str(), (wide.size() + 1) * sizeof(char16_t));
    return copy;
}

void request(Performer* component, StivaState& state) {
    bool failed = false;
    char16_t* folder = startFolder(component, state.file, &failed);
    if (failed) return;
    state.request.initialDirectory = folder;
    state.file[fileBufferLength - 1] = 0;
    // A dialog that is cancelled must not cost the previous choice, whatever it wrote.
    char16_t previous[fileBufferLength];
    std::memcpy(previous, state.file, sizeof previous);
    // The dialog starts in the previous folder with an empty name: a name left there would
    // take what the user types as its continuation.
    state.file[0] = 0;

    const int chosen = fileDialogOpen(&state.request);
    if (!chosen) std::memcpy(state.file, previous, sizeof previous);
    state.file[fileBufferLength - 1] = 0;
    Event answer{reinterpret_cast<KalmoWord>(component), eventClassOrvik, eventDialogCancelled, 0};
    if (chosen) {
        answer.code = eventFileChosen;
        answer.payload = reinterpret_cast<KalmoWord>(state.file);
    }
    componentDistribute(component, &answer);

    state.request.initialDirectory = nullptr;
    std::free(folder);
}

} // namespace stiva
