// Reading a whole file into memory, with a cap for files that are outside input.
#pragma once

#include <cstddef>
#include <string>

namespace orvik {

enum class FileRead { done, cannotOpen, tooLarge, cannotRead };

// The file's bytes into *bytes; tooLarge as soon as it holds more than maximum bytes. After
// cannotOpen, errno says why.
FileRead readWholeFile(const char* path, std::size_t maximum, std::string* bytes);

} // namespace orvik
