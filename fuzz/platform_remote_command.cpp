// Arbitrary bytes as a line from another process to a published window.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "remote_command.h"
#include "sanitizer_options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    const auto command = platform::remoteCommandParse(line.data(), line.size());
    // Padding never changes what a line means.
    const std::string padded = " " + line + " \r";
    if (platform::remoteCommandParse(padded.data(), padded.size()) != command) std::abort();
    return 0;
}
