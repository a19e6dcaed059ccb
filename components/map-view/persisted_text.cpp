// Writing the view's five name=value lines, and reading them back in their order.
#include "persisted_text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kalmo/geometry.h"
#include "kalmo/text.h"
#include "orvik/config_keys.h"

namespace tavlo {

namespace config = orvik::config;

namespace {

// Indexed by PersistedKey, so the two orders must agree. The order is also that of the saved
// lines, and readPersistedText relies on it; a new key needs the same place in both.
const char* const keyNames[persistedKeyCount] = {
    config::tavloDecoration,   config::tavloScale,   config::tavloScaleMin, config::tavloScaleMax,
    config::tavloViewPosition, config::tavloBestMap, config::tavloMapOrder,
};

// The comma belongs to the word, so that writing and parseMapOrder share one spelling and the
// source starts right after it.
constexpr char foregroundWord[] = "foreground,";
constexpr char backgroundWord[] = "background,";

// Takes over the encoded value and frees it. A null value adds nothing, so one failed encoding
// costs its own line and no other.
bool appendLine(std::string& out, const char* key, char* value) {
    if (value == nullptr) return false;
    out += key;
    out += '=';
    out += value;
    out += '\n';
    std::free(value);
    return true;
}

} // namespace

const char* persistedKeyName(int key) {
    return key >= 0 && key < persistedKeyCount ? keyNames[key] : nullptr;
}

// Writes in the order of PersistedKey, which the reader needs. The caller owns the block and
// releases it with free.
char* buildPersistedText(const PersistedValues& values) {
    std::string out;
    char decoration[32];
    std::snprintf(decoration, sizeof decoration, "%s=%d\n", keyNames[persistedDecoration],
                  values.decoration);
    out += decoration;
    appendLine(out, keyNames[persistedScale], geometryEncodeScalar(4, &values.scale));
    appendLine(out, keyNames[persistedScaleMin], geometryEncodeScalar(4, &values.scaleMin));
    appendLine(out, keyNames[persistedScaleMax], geometryEncodeScalar(4, &values.scaleMax));
    GeometryPointRecord origin{};
    geometryInitObject(&origin.header, geometryKindPoint, geometryTypeMap);
    origin.scalars.wide[0] = values.originX;
    origin.scalars.wide[1] = values.originY;
    appendLine(out, keyNames[persistedViewPosition], geometryEncodeObject(&origin.header));
    // Written only when set; the reader passes over a missing key, so absence stands for off.
    if (values.bestMap) out += std::string(keyNames[persistedBestMap]) + "=1\n";
    // One line per map, in the list's order: the pair (true, "a.map") becomes the key followed by
    // "=foreground,a.map".
    for (const auto& [foreground, source] : values.order) {
        // A source that cannot stay on its line is not written (the Database does the same).
        if (source.find_first_of("\r\n") != std::string::npos) continue;
        out += std::string(keyNames[persistedMapOrder]) + "=" +
               (foreground ? foregroundWord : backgroundWord) + source + "\n";
    }
    char* block = static_cast<char*>(std::malloc(out.size() + 1));
    if (block == nullptr) return nullptr;
    std::memcpy(block, out.c_str(), out.size() + 1);
    return block;
}

// Cuts at the first comma only, so "foreground,a,b" yields the source "a,b". On false the outputs
// are left untouched.
bool parseMapOrder(const std::string& value, bool* foreground, std::string* source) {
    for (const bool front : {true, false}) {
        const std::string word = front ? foregroundWord : backgroundWord;
        // Strictly longer than the word: "foreground," with no source after it is rejected.
        if (value.size() > word.size() && value.compare(0, word.size(), word) == 0) {
            *foreground = front;
            *source = value.substr(word.size());
            return true;
        }
    }
    return false;
}

// Walks the text and the key list together, both only forwards. The items read before a stop are
// kept and returned.
std::vector<PersistedItem> readPersistedText(const char* text) {
    std::vector<PersistedItem> items;
    if (text == nullptr) return items;
    const char* at = text;
    int expected = 0;
    while (*at != 0 && expected < persistedKeyCount) {
        char* name = nullptr;
        char* value = nullptr;
        const char* next = parseAttributeValueItem(at, nullptr, "\n", &name, &value);
        if (next == nullptr) {
            std::free(name);
            std::free(value);
            break;
        }
        // The parts are copied into strings so that the parser's blocks can be freed at once; the
        // null test is needed because a std::string cannot be built from a null pointer.
        const std::string key = name != nullptr ? name : "";
        const std::string content = value != nullptr ? value : "";
        std::free(name);
        std::free(value);
        while (expected < persistedKeyCount && key != keyNames[expected]) ++expected;
        // The search ran past the last key. This also happens to a known key out of its place:
        // once the scale limits are read, a second scale line matches nothing further on and ends
        // the reading.
        if (expected == persistedKeyCount) break;
        items.push_back(PersistedItem{expected, content});
        // The map order key stays expected, so that line after line of it is accepted; any other
        // key is used up by its match.
        if (expected != persistedMapOrder) ++expected;
        at = next;
    }
    return items;
}

} // namespace tavlo
