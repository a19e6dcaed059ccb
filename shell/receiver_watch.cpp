// Reading the receiver's status on the main window's timer and handing it to the tool bar and
// the map view, each only when it changed.
#include "receiver_watch.h"

#include <ctime>
#include <string>

#include "orvik/map_view_bits.h"
#include "receiver_status_text.h"
#include "shell.h"

namespace orvik {
namespace {

// Reads the receiver's status, derives a text and an avatar state from it, and passes each on only
// when it differs from the last one sent. startReceiverWatch sets the timer and runs the first
// tick itself; stopReceiverWatch ends the timer. The last text and state live in one static Watch
// record that all three functions share.
constexpr int watchPeriod = 250; // milliseconds

struct Watch {
    bool running = false;
    std::string text; // the tool bar copies it; kept for telling a change
    int avatarState = -1;
};

Watch& watch() {
    static Watch w;
    return w;
}

// No receiver and searching look the same on the map; only the tool bar's text tells them apart.
int avatarStateOf(ReceiverCondition condition) {
    switch (condition) {
    case ReceiverCondition::fix: return avatarLive;
    case ReceiverCondition::stale: return avatarStale;
    case ReceiverCondition::noReceiver:
    case ReceiverCondition::searching: break;
    }
    return avatarNoFix;
}

} // namespace

void startReceiverWatch() {
    ShellState& s = shell();
    if (s.window == nullptr) return;
    watch().running = windowSetTimer(s.window, receiverWatchTimer, watchPeriod) != 0;
    receiverWatchTick();
}

void stopReceiverWatch() {
    ShellState& s = shell();
    if (watch().running && s.window != nullptr) windowKillTimer(s.window, receiverWatchTimer);
    watch().running = false;
}

void receiverWatchTick() {
    nimbra::ReceiverStatus status{};
    // Without a reader the record stays as prepared here: no fix, no open line and unknown counts,
    // which reads as "No receiver".
    status.satellitesUsed = -1;
    status.satellitesInView = -1;
    const auto* reader = reinterpret_cast<const nimbra::ReceiverStatusReader*>(
        getConfig(componentPositioning, config::nimbraReceiverStatus));
    if (reader != nullptr && reader->read != nullptr) reader->read(reader, &status);
    // Taken after the read: a recorded tick later than now would wrap to a huge age.
    const std::uint32_t now = systemTickCount();
    Watch& w = watch();
    std::string text = receiverStatusText(status, now, std::time(nullptr));
    if (text != w.text) {
        // Stored first, so that the pointer handed over is to the kept string and not to a local
        // one.
        w.text = std::move(text);
        putConfig(componentToolBar, config::dovraReceiverText,
                  reinterpret_cast<KalmoWord>(w.text.c_str()));
    }
    const int avatarState = avatarStateOf(conditionOf(status, now));
    if (avatarState != w.avatarState) {
        w.avatarState = avatarState;
        putConfig(componentMapView, config::tavloAvatarState, avatarState);
    }
}

} // namespace orvik
