#include "kit/pictures/exif.h"

#include <cstring>

namespace kit {
namespace {

// The TIFF structure behind the Exif signature, read in its own byte order;
// every read is checked against its end.
class Tiff {
public:
    explicit Tiff(std::span<const std::uint8_t> b) : b_(b) {}

    bool ReadOrder()
    {
        if (b_.size() < 8)
            return false;
        if (b_[0] == 'I' && b_[1] == 'I')
            big_ = false;
        else if (b_[0] == 'M' && b_[1] == 'M')
            big_ = true;
        else
            return false;
        std::uint32_t magic = 0;
        return U16(2, magic) && magic == 42;
    }

    bool U16(std::size_t at, std::uint32_t& v) const
    {
        if (at > b_.size() || b_.size() - at < 2)
            return false;
        v = big_ ? (b_[at] << 8 | b_[at + 1]) : (b_[at] | b_[at + 1] << 8);
        return true;
    }

    bool U32(std::size_t at, std::uint32_t& v) const
    {
        std::uint32_t a = 0, b = 0;
        if (!U16(at, a) || !U16(at + 2, b))
            return false;
        v = big_ ? (a << 16 | b) : (b << 16 | a);
        return true;
    }

private:
    std::span<const std::uint8_t> b_;
    bool big_ = false;
};

constexpr std::uint32_t kOrientationTag = 0x0112;
constexpr std::uint32_t kShort = 3;

}  // namespace

int ExifOrientation(std::span<const std::uint8_t> app1)
{
    static const std::uint8_t kSignature[6] = {'E', 'x', 'i', 'f', 0, 0};
    if (app1.size() < sizeof kSignature || std::memcmp(app1.data(), kSignature, sizeof kSignature) != 0)
        return 1;
    Tiff tiff(app1.subspan(sizeof kSignature));
    std::uint32_t ifd = 0, count = 0;
    if (!tiff.ReadOrder() || !tiff.U32(4, ifd) || !tiff.U16(ifd, count))
        return 1;
    // The first directory's entries, twelve bytes each: tag, type, count and
    // a value that a single short holds in its first two bytes.
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t entry = static_cast<std::size_t>(ifd) + 2 + 12 * static_cast<std::size_t>(i);
        std::uint32_t tag = 0, type = 0, values = 0, value = 0;
        if (!tiff.U16(entry, tag) || !tiff.U16(entry + 2, type) || !tiff.U32(entry + 4, values) ||
            !tiff.U16(entry + 8, value))
            return 1;
        if (tag != kOrientationTag)
            continue;
        if (type != kShort || values != 1 || value < 1 || value > 8)
            return 1;
        return static_cast<int>(value);
    }
    return 1;
}

}  // namespace kit
