// Geometry texts come from the profile and the database dump: arbitrary bytes must decode
// safely, and whatever decodes must encode to a text that decodes to the same object.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kalmo/geometry.h"
#include "sanitizer_options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The decoders read zero-terminated texts: stop at the first zero, as they would.
    const std::string text(reinterpret_cast<const char*>(data), size);

    if (GeometryObject* object = geometryDecodeObject(text.c_str())) {
        if (object->kind > 3 || object->type == nullptr || object->type->typeNumber < 0 ||
            object->type->typeNumber > 3)
            __builtin_trap();
        char* encoded = geometryEncodeObject(object);
        if (encoded == nullptr) __builtin_trap();
        GeometryObject* again = geometryDecodeObject(encoded);
        if (again == nullptr || geometryEqual(object, again) != 1) __builtin_trap();
        char* reencoded = geometryEncodeObject(again);
        if (reencoded == nullptr || std::strcmp(encoded, reencoded) != 0) __builtin_trap();
        std::free(reencoded);
        std::free(again);
        std::free(encoded);
        std::free(object);
    }

    for (int width : {1, 2, 4, 8}) {
        unsigned char value[8] = {};
        geometryDecodeScalar(width, text.c_str(), value);
        char* encoded = geometryEncodeScalar(width, value);
        if (encoded == nullptr) __builtin_trap();
        unsigned char back[8] = {};
        geometryDecodeScalar(width, encoded, back);
        if (std::memcmp(value, back, 8) != 0) __builtin_trap();
        std::free(encoded);
    }
    return 0;
}
