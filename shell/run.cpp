// The program from start to exit: start-up in stages, the initial mode, the message loop and
// the shutdown.
#include "receiver_watch.h"
#include "shell.h"

namespace orvik {

int runMessageLoop() {
    ShellState& s = shell();
    PlatformMessage message{};
    while (!s.quit) {
        if (!messageGet(&message)) break;
        if (s.accelerators != nullptr && acceleratorsTranslate(s.window, s.accelerators, &message))
            continue;
        messageTranslate(&message);
        messageDispatch(&message);
    }
    return 0;
}

int shutDown(bool skipSaving) {
    ShellState& s = shell();
    ShellTables& t = tables();
    if (!skipSaving) {
        const int saved = saveProfile();
        if (saved != kalmoOk) return saved;
    }
    stopReceiverWatch();
    forgetReceiverStatus();
    for (ComponentIndex which : {componentPositioning, componentMapView}) {
        if (s.components[which] == nullptr) continue;
        const int stopped = t.application.unload(s.controlPerformer, s.components[which]);
        if (stopped != kalmoOk) return stopped;
    }
    // No fix comes any more: the recording's file is written whole now.
    finishTracks();
    windowAssignAppButtons(nullptr);
    if (s.loggingPerformer != nullptr)
        t.loggingController.setDestination(s.loggingPerformer, nullptr);
    return kalmoOk;
}

int runShell(int showCommand) {
    ShellState& s = shell();
    s.showCommand = showCommand;
    s.stage = 0;
    int result = startFramework();
    if (result == kalmoOk) {
        s.stage = 1;
        result = startMainWindow();
    }
    if (result == kalmoOk) {
        s.stage = 2;
        result = startComponents();
    }
    if (result == kalmoOk) {
        s.stage = 3;
        result = restoreProfile();
        if (result == kalmoOk) reportTrackProblems();
    }
    if (result != kalmoOk) {
        // A profile that failed to load is never overwritten.
        if (s.stage >= 3) shutDown(true);
        return result;
    }
    s.stage = 4;
    enterInitialMode();
    startReceiverWatch();
    const int loop = runMessageLoop();
    const int down = shutDown(false);
    return loop != 0 ? loop : down;
}

} // namespace orvik
