#pragma once
#include <QImage>
#include <cstdint>
#include <functional>
#include <span>

#include "kit/pictures/colourprofile.h"

namespace kit {

// A version-5 bitmap's colour space: its embedded profile (bV5CSType
// PROFILE_EMBEDDED, with the profile's offset from the info header and its
// size) is applied. A linked profile (PROFILE_LINKED) names a file to read
// the profile from; the file would be chosen by whoever wrote the bitmap, so
// it is never opened and the picture shows as if it had no profile. So do
// the calibrated and sRGB colour spaces of version-4 and -5 headers, a
// profile that lies outside the file, and one malformed or absurd.
//
// `head` holds the file's first bytes, the headers at least; `read(offset,
// into)` fills `into` from the file's byte `offset` on. Returns `image`, the
// picture as decoded, in the profile's colours converted to `target`.
using FileBytesReader = std::function<void(std::uint64_t offset, std::span<std::uint8_t> into)>;
QImage BitmapInProfileColours(QImage image, std::span<const std::uint8_t> head, std::uint64_t fileSize,
                              const FileBytesReader& read, const ColourTarget& target);

// The same for a bitmap file held whole in `file`.
QImage BitmapInProfileColours(QImage image, std::span<const std::uint8_t> file, const ColourTarget& target);

}  // namespace kit
