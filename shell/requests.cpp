// Control requests and events as the modes and the window procedure make them.
#include <string_view>

#include "shell.h"

namespace orvik {

// Carries the shell's configuration requests to its components and its events to the event
// performer, and answers configuration keys asked of the application itself. Each outgoing call
// first checks that its target and its table entry are present; without them a put does nothing, a
// get answers 0 and an event answers kalmoFailed.
void putConfig(ComponentIndex which, ConfigKey key, KalmoWord value) {
    ShellState& s = shell();
    if (s.components[which] == nullptr || tables().application.putConfig == nullptr) return;
    tables().application.putConfig(s.controlPerformer, s.components[which], key, value);
}

KalmoWord getConfig(ComponentIndex which, ConfigKey key) {
    ShellState& s = shell();
    // Zero can also be a real value, so callers expecting a pointer test it before use, as
    // receiverWatchTick does.
    if (s.components[which] == nullptr || tables().application.getConfig == nullptr) return 0;
    return tables().application.getConfig(s.controlPerformer, s.components[which], key);
}

int sendEvent(KalmoWord code, KalmoWord payload) {
    ShellState& s = shell();
    if (s.eventPerformer == nullptr || tables().sender.distribute == nullptr) return kalmoFailed;
    const Event event{reinterpret_cast<KalmoWord>(s.eventPerformer), eventClassOrvik, code,
                      payload};
    return tables().sender.distribute(s.eventPerformer, &event);
}

KalmoWord applicationConfiguration(Performer*, Performer*, const char* key) {
    // This must come before the string_view, which cannot be made from null.
    if (key == nullptr) return 0;
    const std::string_view name(key);
    ShellState& s = shell();
    if (name == config::orvikWindowHandle.text) return reinterpret_cast<KalmoWord>(s.window);
    // The address is answered, not the number; it stays valid because the shell's state is static.
    if (name == config::orvikDegPerPxl.text) return reinterpret_cast<KalmoWord>(&s.degreesPerPixel);
    if (name == config::orvikProfileName.text) return reinterpret_cast<KalmoWord>(s.profileUrl);
    // The Database reads it from the profile, the map view spends it.
    if (name == config::databasePictureBudget.text)
        return getConfig(componentDatabase, config::databasePictureBudget);
    return 0;
}

} // namespace orvik
