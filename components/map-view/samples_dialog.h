// The dialog "Calibration Samples": every sample of a map, up to 30, added and removed, with
// each sample's distance from the fitted map and the RMS of all.
#pragma once

#include <string>
#include <vector>

#include "database/records.h"
#include "platform/modal.h"

namespace tavlo {

enum SamplesDialogId : int {
    samplesMore = 217, // the button in "Change Calibration Sample" that opens this dialog
    samplesNumber = 301,
    samplesPrevious = 302,
    samplesNext = 303,
    samplesMapX = 304,
    samplesMapY = 305,
    samplesLongitude = 306,
    samplesLatitude = 307,
    samplesResidual = 308,
    samplesRms = 309,
    samplesAdd = 310,
    samplesRemove = 311,
};

inline constexpr int maxSamples = 30;

const PlatformDialogTemplate* samplesDialogTemplate();

// Runs the dialog over the samples (owner: the calibration dialog), starting from working, the
// list's samples with what the calibration dialog holds for the first two. On OK the list holds
// the samples as edited (a picture column, row, longitude and latitude each), added and
// removed; true then. The projection is the map's, for the fit; a sample added starts at the
// selected picture pixel.
bool runSamplesDialog(PlatformWindow* owner, List* samples, std::vector<CalibrationSample> working,
                      const std::string& projection, std::int64_t selectedX,
                      std::int64_t selectedY);

// The residual and RMS texts the dialog shows for the samples and the shown one.
std::u16string residualText(const std::vector<CalibrationSample>& samples, int shown,
                            const std::string& projection, std::u16string* rms);

} // namespace tavlo
