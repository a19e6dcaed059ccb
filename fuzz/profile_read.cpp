// A profile file can hold anything: the reader must refuse or read it without harm, and
// whatever it reads must survive being written and read again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "profile_format.h"
#include "sanitizer_options.h"

namespace {

void release(char** names, char** texts, int count) {
    for (int i = 0; i < count; ++i) {
        std::free(names[i]);
        std::free(texts[i]);
    }
    std::free(names);
    std::free(texts);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::FILE* file = fmemopen(bytes.data(), bytes.size() > 0 ? bytes.size() : 1, "r");
    if (file == nullptr) return 0;
    if (bytes.empty()) std::fgetc(file);
    char** names = nullptr;
    char** texts = nullptr;
    int count = -1;
    const int status = felmar::readSections(file, &names, &texts, &count);
    std::fclose(file);
    if (status != 0) {
        if (names != nullptr || texts != nullptr || count != 0) __builtin_trap();
        if (status != -1 && status != -2) __builtin_trap();
        return 0;
    }
    if (count < 0 || (count > 0 && (names == nullptr || texts == nullptr))) __builtin_trap();
    for (int i = 0; i < count; ++i) {
        if (names[i] == nullptr || texts[i] == nullptr) __builtin_trap();
    }

    // Texts are zero-terminated, so the round trip holds for files without zero bytes.
    if (bytes.find('\0') == std::string::npos) {
        char* written = nullptr;
        size_t writtenSize = 0;
        std::FILE* out = open_memstream(&written, &writtenSize);
        if (out == nullptr) __builtin_trap();
        if (felmar::writeSections(out, names, texts, count) != 0) __builtin_trap();
        std::fclose(out);
        std::FILE* again = fmemopen(written, writtenSize, "r");
        char** names2 = nullptr;
        char** texts2 = nullptr;
        int count2 = 0;
        if (again == nullptr || felmar::readSections(again, &names2, &texts2, &count2) != 0)
            __builtin_trap();
        std::fclose(again);
        if (count2 != count) __builtin_trap();
        for (int i = 0; i < count; ++i) {
            // A text read back gains the line break that ended its last line.
            if (std::strcmp(names[i], names2[i]) != 0) __builtin_trap();
            if (std::string(texts[i]) + "\n" != texts2[i]) __builtin_trap();
        }
        release(names2, texts2, count2);
        std::free(written);
    }
    release(names, texts, count);
    return 0;
}
