// URLs arrive from the profile, the shell's queries and the trace destination: arbitrary
// bytes must parse or fail cleanly, and what parses must hold pieces of the text.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "kalmo/text.h"
#include "sanitizer_options.h"

// Feeds each input to parseURL as a C string and traps when the result breaks the contract checked
// here. A null result must come with one of the known error and position pairs. A parsed URL must
// have error 0, pieces found in the text and the fields its kind calls for, and its deletion must
// return 1.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    char* text = static_cast<char*>(std::malloc(size + 1));
    if (text == nullptr) return 0;
    std::memcpy(text, data, size);
    // An embedded zero byte ends the string early for strstr and strchr.
    text[size] = '\0';

    // 99 is no accepted code, so an error left unset traps on either path.
    int error = 99;
    int position = 99;
    ParsedURL* url = parseURL(text, &error, &position);
    if (url == nullptr) {
        bool known = (error == -1 && position == 0) || (error == -2 && position == -1) ||
                     (error == -3 && (position == -1 || text[position - 1] == ':'));
        if (!known) __builtin_trap();
    } else {
        // Position is the index just past the first colon: for "file:/a" it is 5, text[4] is the
        // colon and memchr searches the four bytes before it.
        if (error != 0 || position < 1 || text[position - 1] != ':' ||
            std::memchr(text, ':', static_cast<std::size_t>(position - 1)) != nullptr)
            __builtin_trap();
        if (url->first != nullptr && std::strstr(text, url->first) == nullptr) __builtin_trap();
        // Searching from position demands that second occurs after the colon.
        if (url->second != nullptr && std::strstr(text + position, url->second) == nullptr)
            __builtin_trap();
        switch (url->kind) {
        case urlKindFile:
            if (url->second != nullptr && url->second[0] != '/') __builtin_trap();
            break;
        case urlKindDebug:
            if (url->first != nullptr || url->second != nullptr) __builtin_trap();
            break;
        case urlKindDatabase:
            if (text[position] != '/' ||
                (url->first != nullptr && std::strchr(url->first, '?') != nullptr))
                __builtin_trap();
            break;
        case urlKindOther:
            if (url->first == nullptr || url->second == nullptr) __builtin_trap();
            break;
        default: __builtin_trap();
        }
        if (deleteParsedURL(url) != 1) __builtin_trap();
    }
    std::free(text);
    return 0;
}
