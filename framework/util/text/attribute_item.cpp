// Reading one name=value item, with quotes, from a delimited text.
#include <cstdlib>
#include <cstring>

#include "kalmo/text.h"
#include "text_search.h"

using kalmo::text::copyPart;
using kalmo::text::findDelimiter;

namespace {

// Splits off one item at the first "=" outside quotes and returns where the next one starts, so a
// caller can loop until null. Null means no item was left or a copy failed. The copies belong to
// the caller, and a null slot means that part is not wanted.
void store(char** slot, char* text) {
    if (slot != nullptr) *slot = text;
}

} // namespace

KALMO_API const char* parseAttributeValueItem(const char* text, const char* quote,
                                              const char* delimiter, char** name, char** value) {
    if (text == nullptr) return nullptr;
    const char* equals = findDelimiter(text, "=", quote);
    if (equals == nullptr) {
        // The rest goes to the caller even though no item is left, so it can be reported.
        if (name != nullptr) {
            *name = copyPart(text, std::strlen(text));
            if (*name == nullptr) store(value, nullptr);
        }
        return nullptr;
    }
    char* newName = nullptr;
    if (name != nullptr && equals != text) {
        newName = copyPart(text, static_cast<std::size_t>(equals - text));
        if (newName == nullptr) {
            store(name, nullptr);
            store(value, nullptr);
            return nullptr;
        }
    }
    const char* valueStart = equals + 1;
    const char* end = findDelimiter(valueStart, delimiter, quote);
    std::size_t valueLength =
        end != nullptr ? static_cast<std::size_t>(end - valueStart) : std::strlen(valueStart);
    // An empty value, as in "a=;", leaves the caller's slot untouched, just as an empty name does.
    if (value != nullptr && valueLength > 0) {
        char* newValue = copyPart(valueStart, valueLength);
        if (newValue == nullptr) {
            // The name is handed over only after the value is copied, so a failure here leaves
            // both slots null.
            std::free(newName);
            store(name, nullptr);
            store(value, nullptr);
            return nullptr;
        }
        *value = newValue;
    }
    if (newName != nullptr) *name = newName;
    if (end == nullptr) return valueStart + valueLength;
    return end + std::strlen(delimiter);
}
