// The real shell started in this process on the offscreen platform, with the real plug-ins
// from the program directory and a private documents folder, plus a test participant in the
// event instance that sends as a component would and records every event.
#pragma once

#include <string>
#include <vector>

#include "shell.h"

namespace shell_test {

struct SeenEvent {
    KalmoWord sender;
    KalmoWord code;
    KalmoWord payload;
    KalmoWord firstWord; // the first word behind an address payload, for records
};

// Set up once for the test program; every test starts in the map mode.
class RunningShell {
public:
    static RunningShell& get();
    bool ok() const { return startResult == 0; }

    // Sends as a component would: class 4, the test performer as sender.
    void sendAsComponent(KalmoWord code, KalmoWord payload);
    std::vector<SeenEvent> eventsWithCode(KalmoWord code) const;
    void clearEvents();
    KalmoWord configOf(orvik::ComponentIndex which, const char* key) const;
    std::string textConfigOf(orvik::ComponentIndex which, const char* key) const;
    void backToMapMode();

    int startResult = -100;
    std::string documents;
    std::string runtime;
    Performer* sender = nullptr;

private:
    RunningShell();
};

} // namespace shell_test
