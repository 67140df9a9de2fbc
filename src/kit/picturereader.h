#pragma once
#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kit/graphic.h"

namespace kit {

// Pictures come from files anyone may hand us: no reader trusts a size it
// reads. A picture whose pixels would exceed this many is refused with the
// reader's own "not valid" message.
// Fuzzing builds lower it so that a run spends its time on the parsers rather
// than on filling huge, valid pictures.
#ifdef TESSARO_PICTURE_PIXEL_LIMIT
inline constexpr std::uint64_t kMaxPicturePixels = TESSARO_PICTURE_PIXEL_LIMIT;
#else
inline constexpr std::uint64_t kMaxPicturePixels = 256ull * 1024 * 1024;
#endif
// Files longer than this are refused the same way before they are read whole.
inline constexpr std::uint64_t kMaxPictureFileBytes = 1ull << 30;

// One reader per picture kind. Failures throw core::Error with the program's
// message (the error box adds the full stop).
class PictureReader {
public:
    virtual ~PictureReader() = default;

    // The picture in a file's bytes.
    virtual Graphic Read(std::span<const std::uint8_t> bytes) const = 0;
    // The message for a picture this reader refuses as not a valid one.
    virtual std::string InvalidMessage() const = 0;

    // Reads the file and then its picture; a file that cannot be opened fails
    // with "Cannot open file "<path>". <system's reason>".
    Graphic Load(const QString& path) const;
};

// The whole file, at most `limit` bytes: nothing when it is longer. Throws the
// "Cannot open file" failure when it cannot be opened or read.
std::optional<std::vector<std::uint8_t>> ReadFileBytes(const QString& path, std::uint64_t limit);

}  // namespace kit
