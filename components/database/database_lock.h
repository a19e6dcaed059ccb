// The Database's lock.
//
// The record lists, the query lists, the item and query lookups and the LAI position are
// reached from the user-interface thread (opens, closes, modifies, deletes, the load-map
// event, save and restore), from the map view's worker (access) and from the positioning
// forwarder (the pipe handler). All of it is guarded by one re-entrant mutex: the sharing
// instance's own. The sharing handlers already run under it; every other entry takes it.
// Notifications are sent while it is held, which is safe because the framework's notify
// takes that same mutex again on the same thread, and it keeps the notifications of one
// change in order with the change itself.
//
// Lock order: the passing instance's mutex (held around the pipe handler) before this one.
// Nothing that holds this lock calls into the passing interaction (the channel is opened at
// start and closed at stop outside it) or asks the application for a configuration value
// (which takes the control mutex): those values are read, and pictures decoded, before the
// lock is taken. A notification handler runs under it and must not wait for another thread
// that needs it, as the sharing interaction requires anyway.
//
// Without a sharing performer nobody can be notified, and a mutex of the Database's own
// stands in.
#pragma once

#include "database_state.h"
#include "orvik/mutex_hold.h"

namespace database {

class StateLock : public orvik::MutexHold {
public:
    explicit StateLock(DatabaseState& state) : MutexHold(state.lock) {}
};

} // namespace database
