#pragma once
#include <cstdint>
#include <span>

namespace kit {

// The orientation an Exif block records for its photo: 1 as stored, 2 mirrored
// left to right, 3 turned half round, 4 mirrored top to bottom, 5 mirrored
// along the top-left to bottom-right diagonal, 6 to be turned a quarter
// clockwise, 7 mirrored along the other diagonal, 8 to be turned a quarter
// anticlockwise. `app1` is the payload of a JPEG APP1 marker ("Exif", two
// zero bytes, then the TIFF structure in either byte order). Anything else,
// a block cut short, a missing tag or a value outside 1 to 8 is 1: a damaged
// block never costs the photo more than its turn.
int ExifOrientation(std::span<const std::uint8_t> app1);

}  // namespace kit
