// The file behind a map's "file:" source: the Database loads from it and the map view decodes
// its picture again from it, so both resolve a source the same way.
#pragma once

#include <string>

namespace database {

// The file for a source path: kalmoOk with the file in file; a path whose first segment is
// "." or ".." is found beside the profile named by the "file:" URL profileName (kalmoNotFound
// without one, kalmoNotHandled when that is no file or the path leaves the root).
int pictureFileOfPath(const char* profileName, const char* path, std::string& file);
// The same for a whole "file:" source; kalmoNotHandled for any other source.
int pictureFileOfSource(const char* profileName, const char* source, std::string& file);

} // namespace database
