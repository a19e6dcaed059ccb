// Identifiers of dialog 200, "Change Calibration Sample", and the checks behind its buttons.
#pragma once

#include <cstdint>
#include <string>

#include "database/records.h"
#include "platform/modal.h"

namespace tavlo {

enum CalibrationDialogId : int {
    calibrationMapByPlace = 201,    // TAVLO_ID_MAPBYPLACE
    calibrationWorldByDevice = 202, // TAVLO_ID_WORLDBYPOSDEV
    calibrationMapX = 203,
    calibrationLongitude = 204,
    calibrationMapY = 207,
    calibrationLatitude = 211,
    calibrationSample1 = 215, // TAVLO_ID_CALSAMPLE1
    calibrationSample2 = 216, // TAVLO_ID_CALSAMPLE2
};

// A picture column or row: decimal digits only, so never negative.
bool parsePixel(const std::u16string& text, std::int64_t* value);

// Two samples make a model only when they differ both in X and in Y.
bool samplesDiffer(const CalibrationSample& a, const CalibrationSample& b);

const PlatformDialogTemplate* calibrationDialogTemplate();

// A refusal in a calibration dialog: a beep and a box captioned "Error".
void complain(PlatformWindow* dialog, const char16_t* text);

// A message of the fit as the dialogs show it: a sentence with a capital.
std::u16string fitMessage(std::string message);

} // namespace tavlo
