// The georeferencing inside GeoTIFF pictures and BSB/KAP charts, as GDAL reads it.
#pragma once

#include <string>

#include "georef/calibration.h"
#include "georef/sidecar.h"

namespace georef {

// Whether the picture's name ends in one of the extensions of formats that carry their own
// georeferencing (.tif, .tiff, .kap, any case).
bool carriesGeoreferencing(const std::string& picturePath);

// The picture's own georeferencing: its corners (a geotransform) or its reference points, and
// its coordinate system as the projection (none for WGS 84 longitude/latitude). Nothing when
// the file has none; a problem when it has one that cannot be used.
Found readRasterGeoreferencing(const std::string& picturePath, double width, double height,
                               Calibration* calibration, Problem* problem);

} // namespace georef
