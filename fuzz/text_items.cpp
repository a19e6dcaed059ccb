// Attribute items and delimited fields come from the profile, port settings and query texts:
// arbitrary bytes must scan without reading past their zero, and every item must be a real
// piece of the text.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "kalmo/text.h"
#include "sanitizer_options.h"

namespace {

// The texts the system passes, plus a multi-character pair that shares its first byte.
constexpr const char* quotes[] = {nullptr, "\"", "'", "", "<<"};
constexpr const char* delimiters[] = {";", ",", "\n", "\r\n", "", "=="};

char* zeroTerminated(const std::uint8_t* data, std::size_t size) {
    char* text = static_cast<char*>(std::malloc(size + 1));
    if (text == nullptr) return nullptr;
    std::memcpy(text, data, size);
    text[size] = '\0';
    return text;
}

int isWordCharacter(int c) { return c == '_' || (c >= '0' && c <= '9') || c < 0; }

bool within(const char* at, const char* text) {
    return at >= text && at <= text + std::strlen(text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const char* quote = quotes[data[0] % 5];
    const char* delimiter = delimiters[(data[0] / 5) % 6];
    char* text = zeroTerminated(data + 1, size - 1);
    if (text == nullptr) return 0;

    const char* at = text;
    for (;;) {
        char* name = nullptr;
        char* value = nullptr;
        const char* next = parseAttributeValueItem(at, quote, delimiter, &name, &value);
        if (next == nullptr) {
            if (name == nullptr || std::strcmp(name, at) != 0) __builtin_trap();
            std::free(name);
            break;
        }
        if (next <= at || !within(next, text)) __builtin_trap();
        if ((name != nullptr && std::strstr(at, name) != at) ||
            (value != nullptr && std::strstr(at, value) == nullptr))
            __builtin_trap();
        std::free(name);
        std::free(value);
        at = next;
    }

    char* collected = nullptr;
    const char* found = scanAndCollect(text, delimiter, &collected);
    if (found != nullptr &&
        (!within(found, text) || std::strncmp(found, delimiter, std::strlen(delimiter)) != 0))
        __builtin_trap();
    if (collected != nullptr && std::strncmp(collected, text, std::strlen(collected)) != 0)
        __builtin_trap();
    std::free(collected);

    collected = nullptr;
    const char* stop = scanAndCollectPos(text, isWordCharacter, &collected);
    if (stop == nullptr || !within(stop, text) ||
        (collected != nullptr && std::strlen(collected) != static_cast<std::size_t>(stop - text)))
        __builtin_trap();
    std::free(collected);

    std::free(text);
    return 0;
}
