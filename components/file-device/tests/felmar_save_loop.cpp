// felmar_save_loop PATH: saves through Felmar's device to PATH over and over, alternating two
// contents, and says "ready" after the first save. It runs until it is killed.
#include <cstdio>
#include <string>

#include "felmar_fixture.h"
#include "save_loop_contents.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    felmar_test::LoadedFelmar felmar;
    if (felmar.loadResult != 0 || felmar.persistence == nullptr) return 3;
    const std::string url = std::string("file:") + argv[1];
    const std::string texts[] = {felmar_test::loopText('a'), felmar_test::loopText('b')};
    for (unsigned round = 0;; ++round) {
        const char* names[] = {"felmarPersistence", "loopPersistence"};
        const char* sections[] = {nullptr, texts[round % 2].c_str()};
        if (felmar.write(url.c_str(), names, sections, 2) != 0) return 4;
        if (round == 0) {
            std::printf("ready\n");
            std::fflush(stdout);
        }
    }
}
