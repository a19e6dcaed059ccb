// The file behind a map's "file:" source and the limits of its picture: the Database checks
// the picture and the map view decodes it again from that file, so both resolve a source and
// measure a picture the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace database {

// The file for a source path: kalmoOk with the file in file; a path whose first segment is
// "." or ".." is found beside the profile named by the "file:" URL profileName (kalmoNotFound
// without one, kalmoNotHandled when that is no file or the path leaves the root).
int pictureFileOfPath(const char* profileName, const char* path, std::string& file);
// The same for a whole "file:" source; kalmoNotHandled for any other source.
int pictureFileOfSource(const char* profileName, const char* source, std::string& file);

// The largest side of a bitmap, and of a picture decoded whole (as produceImage takes it).
inline constexpr int maximumBitmapSide = 10000;
// The largest reduction a decode offers, and so the largest side of a JPEG, which decodes
// reduced: 1/8 of it must still fit a bitmap and the picture budget.
inline constexpr int largestReduction = 8;
inline constexpr int maximumJpegSide = maximumBitmapSide * largestReduction;

// The default budget of decoded pictures: a quarter of the physical memory, at most 2 GiB.
std::size_t defaultPictureBudget();

// The bytes of a w x h picture decoded at 1/denominator a side (sides rounded up).
std::size_t reducedBytes(std::int64_t width, std::int64_t height, int denominator);
// The least reduction (1, 2, 4 or 8) at which a w x h picture fits a bitmap; 0 for none.
int leastReduction(std::int64_t width, std::int64_t height);

} // namespace database
