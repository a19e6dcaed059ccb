// orvik, the program the user starts. Its exit status is the shell's code modulo 256.
#include "shell.h"
#include "termination.h"

int main() {
    orvik::closeWindowOnTermination();
    return orvik::runShell(1);
}
