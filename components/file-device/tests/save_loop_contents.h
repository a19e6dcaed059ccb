// The two profiles the saving loop alternates between, large enough that a save takes a
// while, and what each looks like on disk.
#pragma once

#include <string>

namespace felmar_test {

inline std::string loopText(char filler) { return std::string(256 * 1024, filler) + "\nlast=line"; }

inline std::string loopFile(char filler) {
    return "2\nbegin felmarPersistence\nend\nbegin loopPersistence\n" + loopText(filler) +
           "\nend\n";
}

} // namespace felmar_test
