// The real shell started once per test program, and the participant that records its events.
#include "shell_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "removed_at_exit.h"

namespace shell_test {
namespace {

// Starts the real shell once per test program and records the events that reach a performer of its
// own. The RunningShell constructor points the XDG folders at private ones, runs the start-up
// stages in order and then registers that performer, through which tests also send events. A
// failed stage leaves its code in startResult and skips the rest, so startResult has to be 0
// before the other methods are used.
std::mutex eventsLock;
// Callers hold eventsLock for as long as they use the returned reference.
std::vector<SeenEvent>& seen() {
    static std::vector<SeenEvent> events;
    return events;
}

int record(Performer*, const Event* event) {
    SeenEvent e{event->sender, event->code, event->payload, 0};
    // For these codes a payload other than zero is an address; its first word is copied now
    // because the record outlives this call. For other codes firstWord stays 0.
    if (event->code == eventControlNotification || event->code == eventLoadMap ||
        event->code == eventOpenCalibration || event->code == eventStylus) {
        if (event->payload != 0) e.firstWord = *reinterpret_cast<const KalmoWord*>(event->payload);
    }
    std::lock_guard<std::mutex> hold(eventsLock);
    seen().push_back(e);
    return 0;
}

EventDistributionSenderTable senderTable{};
EventDistributionReceiverTable receiverTable{};

std::string privateFolder(const char* name) {
    // mkdtemp fills in the X characters in place, so pattern then names the new folder; a failure
    // gives an empty string.
    std::string pattern = (std::filesystem::temp_directory_path() / name).string() + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return std::string();
    orvik_test::removeAtExit(pattern);
    return pattern;
}

} // namespace

RunningShell& RunningShell::get() {
    // The first call starts the shell; later ones get the same object, even if the start failed.
    static RunningShell running;
    return running;
}

RunningShell::RunningShell() {
    runtime = privateFolder("orvik-shell-runtime");
    documents = privateFolder("orvik-shell-documents");
    // Set before the first stage, with 1 to replace existing values, so that the user's own
    // folders are not picked up.
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
    setenv("XDG_CONFIG_HOME", documents.c_str(), 1);
    setenv("XDG_STATE_HOME", documents.c_str(), 1);
    using namespace orvik;
    ShellState& s = shell();
    startResult = startFramework();
    if (startResult != 0) return;
    startResult = startMainWindow();
    if (startResult != 0) return;
    // This program lives apart from the plug-ins; the shell would look beside itself.
    s.programDirectory = ORVIK_PROGRAM_DIR;
    s.helpDirectory = ORVIK_PROGRAM_DIR;
    startResult = startComponents();
    if (startResult != 0) return;
    startResult = restoreProfile();
    if (startResult != 0) return;
    // The termination thread, for one, uses the window only from stage 4 on.
    s.stage = 4;

    // Recording begins after the start-up stages but before enterInitialMode, so events from
    // entering the first mode can be seen.
    receiverTable.eventHandler = record;
    InteractionInstance* events = s.instances[instanceEvents];
    sender = generateEventDistributionPerformer(events, "TestEventPerformer", 0, &senderTable,
                                                &receiverTable);
    registerPerformer(events, 0, sender);
    registerPerformer(events, 1, sender);
    enterInitialMode();
}

void RunningShell::sendAsComponent(KalmoWord code, KalmoWord payload) {
    const Event event{reinterpret_cast<KalmoWord>(sender), eventClassOrvik, code, payload};
    senderTable.distribute(sender, &event);
}

std::vector<SeenEvent> RunningShell::eventsWithCode(KalmoWord code) const {
    std::lock_guard<std::mutex> hold(eventsLock);
    // Returned as a copy, so a test can read it without the lock while more events arrive.
    std::vector<SeenEvent> found;
    for (const SeenEvent& e : seen()) {
        if (e.code == code) found.push_back(e);
    }
    return found;
}

void RunningShell::clearEvents() {
    std::lock_guard<std::mutex> hold(eventsLock);
    seen().clear();
}

KalmoWord RunningShell::configOf(orvik::ComponentIndex which, const char* key) const {
    // The cases name keys by their texts, as the specified configuration does.
    return orvik::getConfig(which, orvik::ConfigKey{key});
}

std::string RunningShell::textConfigOf(orvik::ComponentIndex which, const char* key) const {
    const auto* text = reinterpret_cast<const char*>(configOf(which, key));
    return text != nullptr ? text : "(null)";
}

void RunningShell::backToMapMode() {
    using namespace orvik;
    if (shell().mode != Mode::map) switchMode(Mode::map, 0, 0);
    // Pumping before clearing lets messages left from the previous case run, so that their events
    // are cleared too.
    messagePump();
    clearEvents();
}

} // namespace shell_test

#if defined(__SANITIZE_THREAD__)
// Qt and GLib are not built for ThreadSanitizer: what Qt's painting threads do among themselves,
// and GLib's allocator handing blocks between them, cannot be judged here.
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions() {
    return "race:libQt6Core.so\nrace:libQt6Gui.so\nrace:libQt6Widgets.so\nrace:libglib-2.0.so\n";
}
#endif
