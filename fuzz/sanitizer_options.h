// Included once by every fuzz target. Undefined behaviour that is only printed would let a run
// pass with it, so the first report ends the run like any crash and keeps its input.
#pragma once

extern "C" __attribute__((visibility("default"), used)) const char* __ubsan_default_options() {
    return "halt_on_error=1:print_stacktrace=1";
}
