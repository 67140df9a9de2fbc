/*
 * Applies the colour profile embedded in a bitmap's 124-byte info header to the decoded picture,
 * checking the header bytes first and then fetching the profile through `read`; a failed check
 * returns the picture unchanged.
 */
#include "kit/pictures/bitmapprofile.h"

#include <cstring>
#include <vector>

namespace kit {
namespace {

constexpr std::size_t kFileHeader = 14, kV5Header = 124;
constexpr std::uint32_t kProfileEmbedded = 0x4D424544;  // "MBED"

std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at)
{
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

}  // namespace

QImage BitmapInProfileColours(QImage image, std::span<const std::uint8_t> head, std::uint64_t fileSize,
                              const FileBytesReader& read, const ColourTarget& target)
{
    if (image.isNull() || head.size() < kFileHeader + kV5Header || U32(head, kFileHeader) != kV5Header)
        return image;
    if (U32(head, kFileHeader + 56) != kProfileEmbedded)
        return image;
    // Widened to 64 bits before 14 is added, so an offset close to 4 GiB can't wrap round to a
    // place inside the file.
    const std::uint64_t offset = kFileHeader + std::uint64_t{U32(head, kFileHeader + 112)};
    const std::uint64_t size = U32(head, kFileHeader + 116);
    // The offset is compared first so that the subtraction can't wrap. In a file of 1000 bytes
    // with offset 900, a size of 100 passes and 101 is refused.
    if (size == 0 || size > kMaxColourProfileBytes || offset > fileSize || size > fileSize - offset)
        return image;
    std::vector<std::uint8_t> profile(static_cast<std::size_t>(size));
    read(offset, profile);
    ColourTransform(profile, ColourTransform::Pixels::Rgb, target).Apply(image);
    return image;
}

QImage BitmapInProfileColours(QImage image, std::span<const std::uint8_t> file, const ColourTarget& target)
{
    return BitmapInProfileColours(
        std::move(image), file, file.size(),
        [file](std::uint64_t offset, std::span<std::uint8_t> into) {
            std::memcpy(into.data(), file.data() + offset, into.size());
        },
        target);
}

}  // namespace kit
