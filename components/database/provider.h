// The Database's handlers in the provider table of its sharing performer. Each takes the
// provider performer first and runs under the sharing instance's mutex.
#pragma once

#include "kalmo.h"

namespace database {

int openHandler(Performer* provider, Performer* user, const char* specification, KalmoWord* handle,
                KalmoWord** items, int* count);
int closeHandler(Performer* provider, KalmoWord handle);
// Item handle, an ignored word, then the addresses of the data pointer, the int size and the
// release routine (database/records.h).
int accessHandler(Performer* provider, KalmoWord item, KalmoWord ignored, KalmoWord data,
                  KalmoWord size, KalmoWord release);
int getStatusHandler(Performer* provider, KalmoWord first, KalmoWord second);
// Item handle, attribute text ("calibration"), two zero words.
int modifyHandler(Performer* provider, KalmoWord item, KalmoWord attribute, KalmoWord third,
                  KalmoWord fourth);
int deleteHandler(Performer* provider, KalmoWord item);
int compareHandler(Performer* provider, KalmoWord first, KalmoWord second);

} // namespace database
