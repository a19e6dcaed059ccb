// The scalar operations tables. Values are moved with memcpy because callers keep objects in
// records of their own whose scalars need not be aligned; arithmetic is done unsigned so that
// wrapping is defined.
#include "scalar_types.h"

#include <cstring>
#include <type_traits>

namespace kalmo::geometry {
namespace {

// Builds one table of scalar functions per type number, instantiating the same templates for
// 32-bit and 64-bit integers. Geometry code picks a table once through scalarOperations and then
// works on untyped addresses, with the table supplying the width. Operations that compute load
// their operands by value before storing, so a destination may also be an operand.
template <typename T>
T load(const void* address) {
    T value;
    std::memcpy(&value, address, sizeof value);
    return value;
}

template <typename T>
void store(void* address, T value) {
    std::memcpy(address, &value, sizeof value);
}

template <typename T>
int equalOf(const void* a, const void* b) {
    return load<T>(a) == load<T>(b) ? 1 : 0;
}

template <typename T>
int lessOf(const void* a, const void* b) {
    return load<T>(a) < load<T>(b) ? 1 : 0;
}

template <typename T>
int lessOrEqualOf(const void* a, const void* b) {
    return load<T>(a) <= load<T>(b) ? 1 : 0;
}

// The step is the scalar's width: index 2 is 8 bytes in for a 4-byte scalar and 16 for an 8-byte
// one. The index is not checked, so the caller keeps it below the object's scalar count.
template <typename T>
void* elementAtOf(const void* first, int index) {
    // The tables hand out addresses inside the caller's own (mutable) object.
    return const_cast<unsigned char*>(static_cast<const unsigned char*>(first)) +
           static_cast<std::ptrdiff_t>(index) * static_cast<std::ptrdiff_t>(sizeof(T));
}

template <typename T>
void assignOf(void* destination, const void* source) {
    std::memmove(destination, source, sizeof(T));
}

// The source type decides how many bytes are read, and an unknown one leaves the destination
// untouched. The number is converted, not scaled; going to 32 bits keeps the low half, so
// 4294967301 becomes 5.
template <typename T>
void assignFromOf(void* destination, int sourceType, const void* source) {
    std::int64_t value;
    if (sourceType == geometryTypeScreen) {
        value = load<std::int32_t>(source);
    } else if (sourceType == geometryTypeMap || sourceType == geometryTypeWorld ||
               sourceType == geometryTypeFactor) {
        value = load<std::int64_t>(source);
    } else {
        return;
    }
    store<T>(destination, static_cast<T>(value));
}

template <typename T>
using UnsignedOf = std::make_unsigned_t<T>;

// Wraps on overflow: in 32 bits, 2147483647 + 1 gives -2147483648.
template <typename T>
void addOf(void* destination, const void* a, const void* b) {
    using U = UnsignedOf<T>;
    store<T>(destination, static_cast<T>(static_cast<U>(load<T>(a)) + static_cast<U>(load<T>(b))));
}

// The unsigned detour works for the 32-bit and 64-bit types used here. A 16-bit T would be
// promoted to int first, and a large product could overflow there.
template <typename T>
void multiplyOf(void* destination, const void* a, const void* b) {
    using U = UnsignedOf<T>;
    store<T>(destination, static_cast<T>(static_cast<U>(load<T>(a)) * static_cast<U>(load<T>(b))));
}

template <typename T>
void divideOf(void* destination, const void* a, const void* b) {
    const T dividend = load<T>(a);
    const T divisor = load<T>(b);
    T quotient;
    // A zero divisor yields 0 instead of trapping.
    if (divisor == 0) {
        quotient = 0;
    } else if (divisor == -1) {
        // Dividing the most negative value by -1 overflows, so -1 is handled as an unsigned
        // negation, which hands that value back unchanged.
        quotient = static_cast<T>(UnsignedOf<T>{0} - static_cast<UnsignedOf<T>>(dividend));
    } else {
        quotient = static_cast<T>(dividend / divisor);
    }
    store<T>(destination, quotient);
}

template <typename T>
void setInt64Of(void* destination, std::int64_t value) {
    store<T>(destination, static_cast<T>(value));
}

template <typename T>
std::int64_t getInt64Of(const void* source) {
    return load<T>(source);
}

// The initializers are positional and must follow the field order of GeometryScalarOperations.
// Neighbours such as lessOf and lessOrEqualOf share a signature, so a swapped pair would still
// compile.
template <typename T>
constexpr GeometryScalarOperations tableOf(int typeNumber) {
    return GeometryScalarOperations{typeNumber,     equalOf<T>,  lessOf<T>,       lessOrEqualOf<T>,
                                    elementAtOf<T>, assignOf<T>, assignFromOf<T>, addOf<T>,
                                    multiplyOf<T>,  divideOf<T>, setInt64Of<T>,   getInt64Of<T>};
}

// Entries stand in type number order because scalarOperations indexes by that number. The three
// 64-bit types share functions but keep separate entries, so their type numbers still tell them
// apart.
constexpr GeometryScalarOperations tables[] = {
    tableOf<std::int64_t>(geometryTypeMap),
    tableOf<std::int64_t>(geometryTypeWorld),
    tableOf<std::int32_t>(geometryTypeScreen),
    tableOf<std::int64_t>(geometryTypeFactor),
};

} // namespace

// The returned table has static storage: objects can keep the pointer, and nobody releases it.
const GeometryScalarOperations* scalarOperations(int typeNumber) {
    if (typeNumber < geometryTypeMap || typeNumber > geometryTypeFactor) return nullptr;
    return &tables[typeNumber];
}

} // namespace kalmo::geometry
