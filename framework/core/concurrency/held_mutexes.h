// Framework mutexes remember which thread holds them, so that an ending framework thread
// can give back whatever it still holds.
#pragma once

namespace kalmo::concurrency {

// Releases every framework mutex the calling thread holds, however often it locked each.
void releaseHeldMutexes();

} // namespace kalmo::concurrency
