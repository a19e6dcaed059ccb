// Creating geometry objects and their one-line text form "kind/type(s0,s1,...)".
#include <cstdlib>
#include <cstring>

#include "allocation.h"
#include "decimal_text.h"
#include "scalar_types.h"

using namespace kalmo::geometry;

namespace {

// Room for the longest scalar text, "-9223372036854775808", and its terminator.
constexpr std::size_t scalarTextRoom = 21;

// A field of the text: [begin, end), and where the next one starts (null when this field ran
// to the end of the text, which leaves nothing for another).
struct Field {
    const char* begin;
    const char* end;
    const char* next;
};

// Cuts the field that runs from `at` to the first `delimiter`, or to the end of the text.
// False when there is no such field, or it is empty, or the delimiter is required and absent.
bool cutField(const char* at, char delimiter, bool delimiterRequired, Field& field) {
    if (at == nullptr) return false;
    const char* found = std::strchr(at, delimiter);
    if (found == nullptr) {
        if (delimiterRequired) return false;
        field = {at, at + std::strlen(at), nullptr};
    } else {
        field = {at, found, found + 1};
    }
    return field.end != field.begin;
}

bool readTypeField(const Field& field, int& number) {
    std::int64_t value = 0;
    readLeadingInteger(field.begin, field.end, value);
    if (value < 0 || value > 3) return false;
    number = static_cast<int>(value);
    return true;
}

} // namespace

KALMO_API void geometryInitObject(GeometryObject* object, int kind, int scalarType) {
    const GeometryScalarOperations* type = scalarOperations(scalarType);
    if (object == nullptr || type == nullptr || scalarCount(static_cast<std::uint32_t>(kind)) == 0)
        return;
    object->kind = static_cast<std::uint32_t>(kind);
    object->type = type;
}

KALMO_API char* geometryEncodeScalar(int width, const void* value) {
    char digits[scalarTextRoom];
    const int length = value != nullptr ? writeDecimal(width, value, digits, sizeof digits) : -1;
    if (length < 0) {
        // Any other width gives the empty text rather than a failure.
        char* empty = static_cast<char*>(allocate(1));
        if (empty != nullptr) empty[0] = '\0';
        return empty;
    }
    // 3 x width + 1 bytes fall one short for "-128"; never give less than the text needs.
    std::size_t size = 3 * static_cast<std::size_t>(width) + 1;
    if (size < static_cast<std::size_t>(length) + 1) size = static_cast<std::size_t>(length) + 1;
    char* text = static_cast<char*>(allocate(size));
    if (text == nullptr) return nullptr;
    std::memcpy(text, digits, static_cast<std::size_t>(length) + 1);
    return text;
}

KALMO_API void geometryDecodeScalar(int width, const char* text, void* value) {
    if (text == nullptr || value == nullptr) return;
    if (width != 1 && width != 2 && width != 4 && width != 8) return;
    std::int64_t number = 0;
    const bool found = readLeadingInteger(text, text + std::strlen(text), number);
    if (!found && width == 8) return;
    storeTruncated(value, width, found ? number : 0);
}

KALMO_API char* geometryEncodeObject(const GeometryObject* object) {
    if (object == nullptr || object->type == nullptr) return nullptr;
    const int count = scalarCount(object->kind);
    const int typeNumber = typeNumberOf(object);
    const int width = scalarWidth(typeNumber);
    if (count == 0 || width == 0) return nullptr;

    // "3/2(" plus four scalars with their separators and ")" fit easily.
    char text[8 + 4 * scalarTextRoom + 4];
    std::size_t length = 0;
    text[length++] = static_cast<char>('0' + object->kind);
    text[length++] = '/';
    text[length++] = static_cast<char>('0' + typeNumber);
    text[length++] = '(';
    for (int i = 0; i < count; ++i) {
        const int written =
            writeDecimal(width, scalarAt(object, i), text + length, sizeof text - length);
        length += static_cast<std::size_t>(written);
        text[length++] = i + 1 < count ? ',' : ')';
    }
    text[length++] = '\0';

    char* result = static_cast<char*>(allocate(length));
    if (result == nullptr) return nullptr;
    std::memcpy(result, text, length);
    return result;
}

KALMO_API GeometryObject* geometryDecodeObject(const char* text) {
    Field field;
    int kind = 0;
    int typeNumber = 0;
    if (!cutField(text, '/', true, field) || !readTypeField(field, kind)) return nullptr;
    if (!cutField(field.next, '(', true, field) || !readTypeField(field, typeNumber))
        return nullptr;

    const int count = scalarCount(static_cast<std::uint32_t>(kind));
    const int width = scalarWidth(typeNumber);
    // Cleared, so that a field without a number reads as 0 rather than as stale heap bytes.
    auto* object = static_cast<GeometryObject*>(
        allocateZeroed(sizeof(GeometryObject) + static_cast<std::size_t>(count * width)));
    if (object == nullptr) return nullptr;
    geometryInitObject(object, kind, typeNumber);

    const char* at = field.next;
    for (int i = 0; i < count; ++i) {
        const bool last = i + 1 == count;
        if (!cutField(at, last ? ')' : ',', false, field)) {
            std::free(object);
            return nullptr;
        }
        std::int64_t value = 0;
        if (readLeadingInteger(field.begin, field.end, value))
            storeTruncated(scalarAt(object, i), width, value);
        at = field.next;
    }
    return object;
}
