// The picture file behind a map's "file:" source, for the Database that loads it and the map
// view that looks for its calibration.
#pragma once

#include <string>

namespace georef {

// The file to load for the path of a map's source: kalmoOk with the path in *file, or
// kalmoNotFound (a relative path without a profile) or kalmoNotHandled (a profile name that is
// no file URL, or a path that leaves the root). A path whose first segment is "." or ".." is
// relative to the profile's directory.
int pictureFileOfPath(const char* path, const char* profileName, std::string* file);

// The same for a whole "file:" URL; kalmoNotHandled for any other source.
int pictureFileOfSource(const char* source, const char* profileName, std::string* file);

} // namespace georef
