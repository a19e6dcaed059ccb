// One receiver record as one JSON line.
#pragma once

#include <cstdio>

#include "positioning/receiver_record.h"

namespace nmea_decode {

void writeRecordJson(std::FILE* out, const nimbra::ReceiverRecord& record);

} // namespace nmea_decode
