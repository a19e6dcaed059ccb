// Words, status codes and the export macro shared by every part of Kalmo's interface.
#pragma once

#include <cstddef>
#include <cstdint>

// Everything Kalmo offers is a C-linkage function under its own plain name; the plug-ins
// export their two entries the same way.
#define KALMO_API extern "C" __attribute__((visibility("default")))

// One word: an int or an address, whichever the slot holds.
using KalmoWord = std::intptr_t;

// Status codes shared across the system. 0 is success; the framework's containers and
// geometry answer 1/0 instead.
enum KalmoStatus : int {
    kalmoOk = 0,
    kalmoFailed = -1,          // memory exhausted, a platform call refused, no provider or source
    kalmoNotFound = -2,        // not found, missing file/picture/value, corrupt data
    kalmoTimeOut = -3,         // time ran out; a malformed path in a URL
    kalmoAnotherInstance = -4, // another instance of the shell runs
    kalmoInvalid = -5,         // invalid argument, level or position
    kalmoUnavailable = -6,     // plug-in or its entry missing, no loader; already running or open
    kalmoRoleFull = -7,        // role full or restricted
    kalmoNotHandled = -8,      // an interaction or kind the component does not handle
    kalmoNoSuchTable = -9,     // a file or database table that does not exist
    kalmoBadCalibration = -10, // an undecodable persisted calibration line
};
