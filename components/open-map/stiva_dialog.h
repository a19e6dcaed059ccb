// Stiva's private data: the open-file request it fills once and reuses, with the last path.
#pragma once

#include "kalmo.h"
#include "platform/platform.h"

namespace stiva {

inline constexpr int fileBufferLength = 1024;

struct StivaState {
    PlatformOpenFile request{};
    char16_t* file = nullptr; // fileBufferLength units, the last chosen path
};

// The filter pairs as the dialog takes them: each text zero-terminated, an empty one last.
extern const char16_t dialogFilter[];

// A new text with the folder of the path (everything before its last separator), or null when
// the path has no folder. *failed is set when memory ran out.
char16_t* folderOf(const char16_t* path, bool* failed);

// The folder the next dialog starts in, as a new text: that of the path, else the folder put
// as "stivaMapFolder"; null for none (the platform's documents folder). *failed is set when
// memory ran out.
char16_t* startFolder(Performer* component, const char16_t* path, bool* failed);

// Shows the dialog and answers with eventFileChosen or eventDialogCancelled; nothing when memory
// ran out first.
void request(Performer* component, StivaState& state);

} // namespace stiva
