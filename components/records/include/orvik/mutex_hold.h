// Holds a Kalmo mutex for a scope.
#pragma once

#include "kalmo/concurrency.h"

namespace orvik {

class MutexHold {
public:
    explicit MutexHold(KalmoMutex* mutex) : mutex_(mutex) { lockMutex(mutex_); }
    ~MutexHold() { unlockMutex(mutex_); }
    MutexHold(const MutexHold&) = delete;
    MutexHold& operator=(const MutexHold&) = delete;

private:
    KalmoMutex* mutex_;
};

} // namespace orvik
