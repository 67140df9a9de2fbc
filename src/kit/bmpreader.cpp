/*
 * Turns the bytes of a bitmap file into a picture in one pass from header to pixels. Read checks
 * the file header, has ReadInfo parse and validate the info header, settles where the colour table
 * ends and the pixels start, and hands the pixel bytes to DecodePixels, which picks the run-length
 * or the plain row decoder. The dib::Info filled by ReadInfo carries the sizes, masks and offsets
 * that the later steps rely on, so it has to come first. Offsets inside it count from the info
 * header, not from the start of the file. Bad input ends in a core::Error with one of two texts, a
 * failed image allocation in std::bad_alloc.
 */
#include "kit/bmpreader.h"

#include <algorithm>
#include <bit>
#include <new>

#include "core/errors.h"

namespace kit {
namespace {

const char kStreamReadError[] = "Stream read error";
const char kInvalidBitmap[] = "Bitmap image is not valid";

[[noreturn]] void Truncated() { throw core::Error(kStreamReadError); }
[[noreturn]] void Invalid() { throw core::Error(kInvalidBitmap); }

// Little-endian, with no bounds check: the caller must already know that the bytes from `at` on
// exist. The same holds for U32.
std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t at)
{
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at)
{
    // Each byte is widened to unsigned before the shift, since a byte of 0x80 or more shifted by
    // 24 would reach the sign bit of an int.
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// One colour channel given by a bit mask, scaled to 0..255.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t max = 0;

    explicit Channel(std::uint32_t m) : mask(m)
    {
        // A zero mask has no lowest set bit to shift down to. `max` stays 0, and the call operator
        // then returns 0 instead of dividing by it.
        if (m == 0)
            return;
        shift = std::countr_zero(m);
        max = m >> shift;
    }
    std::uint32_t operator()(std::uint32_t pixel) const
    {
        if (max == 0)
            return 0;
        // Rounds to nearest. With mask 0x7C00 the shift is 10 and max is 31, so a field of 16
        // gives (16 * 255 + 15) / 31 = 132 and a field of 31 gives 255. The product is 64 bits
        // wide because a wide mask would overflow 32.
        return static_cast<std::uint32_t>((static_cast<std::uint64_t>((pixel & mask) >> shift) * 255 + max / 2) / max);
    }
};

QImage NewImage(const dib::Info& info)
{
    QImage image(static_cast<int>(info.width), static_cast<int>(info.height),
                 info.alphaMask ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // QImage reports a failed allocation as a null image rather than throwing, and scanLine on
    // such an image would give no memory to write to.
    if (image.isNull())
        throw std::bad_alloc();
    image.fill(qRgb(0, 0, 0));
    return image;
}

QRgb* Row(QImage& image, const dib::Info& info, std::int64_t stored)
{
    // Bottom-up files store the lowest row first: with a height of 10, stored row 0 goes to image
    // row 9. `stored` must lie in 0..height-1.
    const std::int64_t y = info.topDown ? stored : info.height - 1 - stored;
    return reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y)));
}

// The colour table may be shorter than the bit count allows, so an index past its end is drawn
// black.
QRgb Lookup(std::span<const QRgb> palette, unsigned index)
{
    return index < palette.size() ? palette[index] : qRgb(0, 0, 0);
}

QImage DecodeUncompressed(const dib::Info& info, std::span<const QRgb> palette, std::span<const std::uint8_t> data)
{
    const std::uint64_t stride = info.Stride();
    // This one check covers all rows, padding of the last one included, and lets the loops below
    // index without tests of their own. It comes before NewImage so that a truncated file fails
    // before the image is allocated. Rows are padded to 4 bytes: 33 pixels of 1 bit take 8.
    if (stride * static_cast<std::uint64_t>(info.height) > data.size())
        Truncated();
    QImage image = NewImage(info);
    const Channel red(info.masks[0]), green(info.masks[1]), blue(info.masks[2]);
    const Channel alpha(info.alphaMask);
    // Without an alpha mask the alpha channel would yield 0, which is fully transparent, so 255 is
    // used instead.
    const bool opaque = info.alphaMask == 0;
    const int width = static_cast<int>(info.width);
    for (std::int64_t r = 0; r < info.height; ++r) {
        const std::uint8_t* src = data.data() + r * stride;
        QRgb* dst = Row(image, info, r);
        switch (info.bitCount) {
        case 1:
            // The leftmost pixel is the highest bit: pixel 10 is bit 5 of byte 1.
            for (int x = 0; x < width; ++x)
                dst[x] = Lookup(palette, (src[x >> 3] >> (7 - (x & 7))) & 1);
            break;
        case 4:
            // Even pixels sit in the high half of the byte, odd ones in the low half.
            for (int x = 0; x < width; ++x)
                dst[x] = Lookup(palette, (x & 1) ? src[x >> 1] & 0x0F : src[x >> 1] >> 4);
            break;
        case 8:
            for (int x = 0; x < width; ++x)
                dst[x] = Lookup(palette, src[x]);
            break;
        case 16:
            for (int x = 0; x < width; ++x) {
                const std::uint32_t p = static_cast<std::uint32_t>(src[2 * x] | src[2 * x + 1] << 8);
                dst[x] = qRgba(red(p), green(p), blue(p), opaque ? 255 : alpha(p));
            }
            break;
        case 24:
            // Stored as blue, green, red.
            for (int x = 0; x < width; ++x)
                dst[x] = qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
            break;
        case 32:
            for (int x = 0; x < width; ++x) {
                const std::uint32_t p = static_cast<std::uint32_t>(src[4 * x]) |
                                        static_cast<std::uint32_t>(src[4 * x + 1]) << 8 |
                                        static_cast<std::uint32_t>(src[4 * x + 2]) << 16 |
                                        static_cast<std::uint32_t>(src[4 * x + 3]) << 24;
                dst[x] = qRgba(red(p), green(p), blue(p), opaque ? 255 : alpha(p));
            }
            break;
        }
    }
    return image;
}

// Run-length encoded rows (always bottom-up). Pixels the runs skip stay black.
QImage DecodeRle(const dib::Info& info, std::span<const QRgb> palette, std::span<const std::uint8_t> data)
{
    QImage image = NewImage(info);
    const bool four = info.compression == dib::Rle4;
    std::int64_t x = 0, y = 0;
    std::size_t at = 0;
    // The subtraction cannot wrap: `at` moves forward only by amounts that a call of need has just
    // checked, so it never passes data.size().
    auto need = [&](std::size_t n) {
        if (data.size() - at < n)
            Truncated();
    };
    auto put = [&](unsigned index) {
        if (x < info.width && y < info.height)
            Row(image, info, y)[x] = Lookup(palette, index);
        ++x;
    };
    // Reaching the top row's end also finishes the picture, so a missing end-of-bitmap code does
    // no harm once each row has been closed. If the data stop earlier, need throws.
    while (y < info.height) {
        need(2);
        const unsigned count = data[at], value = data[at + 1];
        at += 2;
        if (count > 0) {
            const std::int64_t start = x;
            for (unsigned i = 0; i < count && x < info.width; ++i)
                put(four ? ((i & 1) ? value & 0x0F : value >> 4) : value);
            // A run never wraps into the next row; its excess is dropped. With width 10, a run of
            // 5 from x = 8 draws pixels 8 and 9 and leaves x at 11. The cap at width + 1 keeps x
            // bounded however many runs follow without an end of line.
            x = std::min<std::int64_t>(start + count, info.width + 1);
            continue;
        }
        switch (value) {
        case 0:  // end of line
            x = 0;
            ++y;
            break;
        case 1:  // end of bitmap
            return image;
        case 2:  // move right and up
            need(2);
            x = std::min<std::int64_t>(x + data[at], info.width + 1);
            y += data[at + 1];
            at += 2;
            break;
        default: {  // a literal run, padded to a 16-bit boundary
            // Five pixels take 3 bytes in RLE4 and 5 in RLE8, stored as 4 and 6 with the padding.
            const std::size_t bytes = four ? (value + 1) / 2 : value;
            need(bytes + (bytes & 1));
            const std::int64_t start = x;
            for (unsigned i = 0; i < value && x < info.width; ++i)
                put(four ? ((i & 1) ? data[at + i / 2] & 0x0F : data[at + i / 2] >> 4) : data[at + i]);
            x = std::min<std::int64_t>(start + value, info.width + 1);
            // Skips the whole stored run, even where the loop stopped at the right edge; otherwise
            // leftover pixels would be read as codes.
            at += bytes + (bytes & 1);
            break;
        }
        }
    }
    return image;
}

}  // namespace

namespace dib {

Info ReadInfo(std::span<const std::uint8_t> b)
{
    if (b.size() < 4)
        Truncated();
    Info info;
    info.headerSize = U32(b, 0);
    const auto size = info.headerSize;
    // Tested before the length, so an unknown header size counts as an invalid bitmap and not as a
    // truncated one.
    if (size != 12 && size != 40 && size != 52 && size != 56 && size != 64 && size != 108 && size != 124)
        Invalid();
    if (b.size() < size)
        Truncated();

    // 64 bits wide so that the most negative 32-bit height can be negated below; the result,
    // 2147483648, is then refused by the INT32_MAX test.
    std::int64_t height = 0;
    std::uint32_t colorsUsed = 0;
    if (size == 12) {  // OS/2 core header: 16-bit sizes, 3-byte colour table entries
        info.width = U16(b, 4);
        height = U16(b, 6);
        info.bitCount = U16(b, 10);
        info.paletteEntrySize = 3;
        if (info.bitCount != 1 && info.bitCount != 4 && info.bitCount != 8 && info.bitCount != 24)
            Invalid();
    } else {
        info.width = static_cast<std::int32_t>(U32(b, 4));
        height = static_cast<std::int32_t>(U32(b, 8));
        info.bitCount = U16(b, 14);
        info.compression = U32(b, 16);
        info.sizeImage = U32(b, 20);
        colorsUsed = U32(b, 32);
    }
    info.topDown = height < 0;
    info.height = height < 0 ? -height : height;
    if (info.width <= 0 || info.height <= 0 || info.height > INT32_MAX)
        Invalid();
    if (static_cast<std::uint64_t>(info.width) * static_cast<std::uint64_t>(info.height) > kMaxPicturePixels)
        Invalid();

    const int bits = info.bitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        Invalid();
    // Ties each compression to the bit counts its decoder can handle. Run-length data must be
    // bottom-up, and a 64-byte header passes with Rgb alone.
    switch (info.compression) {
    case Rgb:
        break;
    case Rle8:
    case Rle4:
        if (bits != (info.compression == Rle8 ? 8 : 4) || info.topDown || size == 64)
            Invalid();
        break;
    case BitFields:
    case AlphaBitFields:
        if ((bits != 16 && bits != 32) || size == 64)
            Invalid();
        break;
    default:
        Invalid();
    }

    std::size_t end = size;
    if (bits == 16 || bits == 32) {
        if (info.compression == Rgb) {
            const bool sixteen = bits == 16;
            info.masks[0] = sixteen ? 0x7C00 : 0xFF0000;
            info.masks[1] = sixteen ? 0x03E0 : 0x00FF00;
            info.masks[2] = sixteen ? 0x001F : 0x0000FF;
        } else {
            // The masks are part of newer headers and follow the older one.
            if (size == 40) {
                // After a 40-byte header come three masks, or four with AlphaBitFields, so the
                // colour table offset becomes 52 or 56. The fourth mask is stepped over, not read.
                end += info.compression == AlphaBitFields ? 16 : 12;
                if (b.size() < end)
                    Truncated();
            }
            // Offset 40 fits both layouts: the masks directly follow a 40-byte header and sit at
            // the same place inside the longer ones.
            for (int i = 0; i < 3; ++i)
                info.masks[i] = U32(b, 40 + 4 * i);
        }
    }
    info.paletteOffset = end;
    if (bits <= 8) {
        const std::size_t full = std::size_t{1} << bits;
        // A count of 0 stands for the full table, and a larger one is cut to it: 300 colours at 8
        // bits become 256. Above 8 bits the count stays 0, whatever the header says, so PaletteEnd
        // equals paletteOffset.
        info.paletteCount = colorsUsed == 0 ? full : std::min<std::size_t>(colorsUsed, full);
    }
    return info;
}

std::vector<QRgb> ReadPalette(const Info& info, std::span<const std::uint8_t> b)
{
    if (b.size() < info.PaletteEnd())
        Truncated();
    std::vector<QRgb> palette(info.paletteCount);
    for (std::size_t i = 0; i < info.paletteCount; ++i) {
        const std::size_t at = info.paletteOffset + i * info.paletteEntrySize;
        // Entries are stored as blue, green, red; the fourth byte of a 4-byte entry is ignored.
        palette[i] = qRgb(b[at + 2], b[at + 1], b[at]);
    }
    return palette;
}

QImage DecodePixels(const Info& info, std::span<const QRgb> palette, std::span<const std::uint8_t> data)
{
    if (info.compression == Rle8 || info.compression == Rle4)
        return DecodeRle(info, palette, data);
    return DecodeUncompressed(info, palette, data);
}

}  // namespace dib

std::string BmpReader::InvalidMessage() const { return kInvalidBitmap; }

Graphic BmpReader::Read(std::span<const std::uint8_t> bytes) const
{
    if (bytes.empty())
        return Graphic::Empty(Graphic::Fit::Stretch);
    if (bytes.size() < 14)
        Truncated();
    if (bytes[0] != 'B' || bytes[1] != 'M')
        Invalid();
    const std::uint32_t offBits = U32(bytes, 10);
    const auto header = bytes.subspan(14);
    dib::Info info = dib::ReadInfo(header);

    // A colour table that would run into the pixels is shorter than the
    // header claims: the pixel offset wins, as in files whose writers count
    // the colours loosely.
    const std::size_t headersEnd = 14 + info.paletteOffset;
    // This must happen before ReadPalette, which demands the whole table. With a 40-byte header
    // and 256 colours the table would end at 1078; a pixel offset of 454 leaves (454 - 54) / 4 =
    // 100 entries.
    if (offBits >= headersEnd && offBits < 14 + info.PaletteEnd())
        info.paletteCount = (offBits - headersEnd) / info.paletteEntrySize;
    const std::vector<QRgb> palette = dib::ReadPalette(info, header);

    std::size_t start = 14 + info.PaletteEnd();
    // A pixel offset that points into the headers, such as 0, is disregarded and the pixels are
    // taken to follow the colour table. A larger one may leave a gap after the table.
    if (offBits >= headersEnd)
        start = offBits;
    // subspan needs a start within the file. A start exactly at the end passes and leaves no data,
    // which the decoders then report as truncated.
    if (start > bytes.size())
        Truncated();
    auto data = bytes.subspan(start);
    // Run-length data have no length computable from the width and height, so a stated size limits
    // what the decoder may read; 0 means the rest of the file. For plain rows the field is
    // ignored, as the stride gives the size.
    if ((info.compression == dib::Rle8 || info.compression == dib::Rle4) && info.sizeImage != 0) {
        if (info.sizeImage > data.size())
            Truncated();
        data = data.first(info.sizeImage);
    }
    return Graphic::Decoded(dib::DecodePixels(info, palette, data), Graphic::Fit::Stretch);
}

}  // namespace kit
