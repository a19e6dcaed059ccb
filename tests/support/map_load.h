// The shell's load-map request (eventLoadMap) sent through a stand-in, for the tests that load
// maps into the Database.
#pragma once

#include <cstdint>
#include <string>

#include "database/records.h"
#include "kalmo.h"
#include "standin.h"

namespace orvik_test {

struct MapLoad {
    KalmoWord result; // unansweredLoad when the Database did not answer
    bool answered;    // the signal was set within the wait
};

// A result word the Database never gives.
inline constexpr KalmoWord unansweredLoad = 12345;

// Sends the request for the URL and waits up to wait milliseconds (-1: for good) for the answer.
inline MapLoad requestMapLoad(orvik_standin::StandIn& standIn, const std::string& url,
                              std::int32_t wait) {
    KalmoSyncSignal* signal = createSyncSignal(0, 0);
    LoadMapRequest request{"map", url.c_str(), signal, unansweredLoad, 0, 0, 0};
    standIn.distribute(eventLoadMap, reinterpret_cast<KalmoWord>(&request));
    const bool answered = receiveSyncSignal(wait, signal) == 0;
    deleteSyncSignal(signal);
    return {request.result, answered};
}

} // namespace orvik_test
