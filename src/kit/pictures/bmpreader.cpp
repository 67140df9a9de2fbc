/*
 * Decodes bitmap files, from memory or from disk, into pictures reduced to the area they are drawn
 * in. ReadLayout checks the headers and finds the colour table and the start of the pixels. The
 * rows then go through AddRows, or DecodeRle for run-length data, into a Reducer whose Finish
 * gives the image. Read has all the pixels at hand, while Load fetches the uncompressed rows of
 * larger files in bands. The checks have to come first: later code divides by the stride and
 * indexes by header fields without testing them again.
 */
#include "kit/pictures/bmpreader.h"

#include <algorithm>
#include <bit>
#include <new>

#include "core/errors.h"
#include "kit/pictures/bitmapprofile.h"
#include "kit/pictures/reducer.h"

namespace kit {
namespace {

const char kStreamReadError[] = "Stream read error";
const char kInvalidBitmap[] = "Bitmap image is not valid";

// Truncated is for bytes that end too soon, Invalid for headers that can't be right. Neither
// returns, so the code after a check may rely on it having passed.
[[noreturn]] void Truncated() { throw core::Error(kStreamReadError); }
[[noreturn]] void Invalid() { throw core::Error(kInvalidBitmap); }

std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t at)
{
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

// Little-endian, with no bounds check: the caller makes sure that four bytes lie at `at`. The
// casts come before the shifts so that a high top byte isn't shifted into the sign of an int.
std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at)
{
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
        // countr_zero(0) is 32, and shifting a 32-bit value that far is undefined. An absent mask
        // therefore keeps max at 0, and the channel reads as 0.
        if (m == 0)
            return;
        shift = std::countr_zero(m);
        max = m >> shift;
    }
    std::uint32_t operator()(std::uint32_t pixel) const
    {
        if (max == 0)
            return 0;
        // Adding max / 2 rounds to the nearest value. With mask 0x7C00, shift is 10 and max 31, so
        // a field of 16 gives (16 * 255 + 15) / 31 = 132, and 31 gives 255. The product is taken
        // in 64 bits because a wide mask would overflow 32.
        return static_cast<std::uint32_t>((static_cast<std::uint64_t>((pixel & mask) >> shift) * 255 + max / 2) / max);
    }
};

// Turns the stored bytes of a row into colours, a stretch at a time.
class RowDecoder {
public:
    RowDecoder(const dib::Info& info, std::span<const QRgb> palette)
        : info_(info), palette_(palette), red_(info.masks[0]), green_(info.masks[1]), blue_(info.masks[2]),
          alpha_(info.alphaMask)
    {
    }

    // Pixels x0 .. x0 + n - 1 of the row stored at `src`. x0 is a multiple
    // of 8, so a stretch starts on a whole byte.
    void operator()(const std::uint8_t* src, std::int64_t x0, int n, QRgb* dst) const
    {
        const bool opaque = info_.alphaMask == 0;
        switch (info_.bitCount) {
        case 1:
            src += x0 / 8;
            // The highest bit is the leftmost pixel: x = 0 takes bit 7 of the first byte, x = 9
            // takes bit 6 of the second.
            for (int x = 0; x < n; ++x)
                dst[x] = Lookup(palette_, (src[x >> 3] >> (7 - (x & 7))) & 1);
            break;
        case 4:
            src += x0 / 2;
            // The high half of a byte is the left pixel of its pair. This relies on x0 being even.
            for (int x = 0; x < n; ++x)
                dst[x] = Lookup(palette_, (x & 1) ? src[x >> 1] & 0x0F : src[x >> 1] >> 4);
            break;
        case 8:
            src += x0;
            for (int x = 0; x < n; ++x)
                dst[x] = Lookup(palette_, src[x]);
            break;
        case 16:
            src += 2 * x0;
            for (int x = 0; x < n; ++x) {
                const std::uint32_t p = static_cast<std::uint32_t>(src[2 * x] | src[2 * x + 1] << 8);
                dst[x] = qRgba(red_(p), green_(p), blue_(p), opaque ? 255 : alpha_(p));
            }
            break;
        case 24:
            src += 3 * x0;
            // Stored as blue, green, red.
            for (int x = 0; x < n; ++x)
                dst[x] = qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
            break;
        case 32:
            src += 4 * x0;
            for (int x = 0; x < n; ++x) {
                const std::uint32_t p = static_cast<std::uint32_t>(src[4 * x]) |
                                        static_cast<std::uint32_t>(src[4 * x + 1]) << 8 |
                                        static_cast<std::uint32_t>(src[4 * x + 2]) << 16 |
                                        static_cast<std::uint32_t>(src[4 * x + 3]) << 24;
                dst[x] = qRgba(red_(p), green_(p), blue_(p), opaque ? 255 : alpha_(p));
            }
            break;
        }
    }

private:
    static QRgb Lookup(std::span<const QRgb> palette, unsigned index)
    {
        // The table may have fewer entries than the bit count can address, so an index past its
        // end shows black instead of reading outside it.
        return index < palette.size() ? palette[index] : qRgb(0, 0, 0);
    }

    // Held by reference, as the palette is by span: both must outlive the decoder.
    const dib::Info& info_;
    std::span<const QRgb> palette_;
    Channel red_, green_, blue_, alpha_;
};

QImage NewImage(std::int64_t width, std::int64_t height, QImage::Format format)
{
    // The casts hold because ReadInfo keeps both sizes within a signed 32-bit integer.
    QImage image(static_cast<int>(width), static_cast<int>(height), format);
    if (image.isNull())
        throw std::bad_alloc();
    image.fill(qRgb(0, 0, 0));
    return image;
}

// True when `bytes` hold the rows of an uncompressed picture, put so that
// no header can make the product overflow.
bool RowsFit(const dib::Info& info, std::uint64_t bytes)
{
    // Dividing rounds down to whole rows. Ten pixels of 24 bits have a stride of 32 bytes, so 100
    // bytes hold 3 rows. ReadInfo lets no zero width or bit count through, so the stride is at
    // least 4.
    return static_cast<std::uint64_t>(info.height) <= bytes / info.Stride();
}

void CheckRowsPresent(const dib::Info& info, std::span<const std::uint8_t> data)
{
    if (!RowsFit(info, data.size()))
        Truncated();
}

// Adds `count` stored rows from `first` on, held at `rows`.
void AddRows(Reducer& out, const dib::Info& info, const RowDecoder& decode, const std::uint8_t* rows,
             std::int64_t first, std::int64_t count)
{
    const std::uint64_t stride = info.Stride();
    // With these masks a 32-bit pixel lies in memory as blue, green, red and a spare byte, so its
    // rows can go to the reducer as they are, without RowDecoder.
    const bool usualMasks = info.masks[0] == 0xFF0000 && info.masks[1] == 0xFF00 && info.masks[2] == 0xFF;
    const int bgrStep = info.bitCount == 24 ? 3 : info.bitCount == 32 && usualMasks ? 4 : 0;
    // A multiple of 8, as RowDecoder requires of the x0 where a stretch starts. It also bounds the
    // stack buffers, whatever the width.
    constexpr int kStretch = 4096;
    QRgb pixels[kStretch];
    std::uint8_t indices[kStretch + 1];
    for (std::int64_t i = 0; i < count; ++i) {
        const std::uint8_t* src = rows + static_cast<std::uint64_t>(i) * stride;
        const std::int64_t r = first + i;
        // Bottom-up files store the lowest row first: at height 5, stored row 0 is shown at y = 4.
        const std::int64_t y = info.topDown ? r : info.height - 1 - r;
        if (bgrStep) {
            out.AddBgr(y, 0, src, info.width, bgrStep);
            continue;
        }
        if (info.bitCount == 8) {
            out.AddIndexed(y, 0, src, info.width);
            continue;
        }
        if (info.bitCount == 1) {
            out.AddBits(y, src, info.width);
            continue;
        }
        if (info.bitCount == 4) {
            for (std::int64_t x0 = 0; x0 < info.width; x0 += kStretch) {
                const int n = static_cast<int>(std::min<std::int64_t>(kStretch, info.width - x0));
                const std::uint8_t* pairs = src + x0 / 2;
                // Whole bytes are unpacked, so an odd n writes one index more than is passed on.
                // The buffer has room for it: n = 4095 fills entries up to 4095.
                for (int x = 0; x < n; x += 2) {
                    indices[x] = pairs[x / 2] >> 4;
                    indices[x + 1] = pairs[x / 2] & 0x0F;
                }
                out.AddIndexed(y, x0, indices, n);
            }
            continue;
        }
        // What is left is 16-bit pixels and 32-bit ones with other masks, which have to be scaled
        // channel by channel.
        for (std::int64_t x0 = 0; x0 < info.width; x0 += kStretch) {
            const int n = static_cast<int>(std::min<std::int64_t>(kStretch, info.width - x0));
            decode(src, x0, n, pixels);
            out.Add(y, x0, pixels, n);
        }
    }
}

// Run-length encoded rows (always bottom-up). Pixels the runs skip stay
// black. Work follows the data: an encoded run costs the boxes at its ends,
// not its pixels nor the boxes between, and skipped rows cost nothing.
void DecodeRle(const dib::Info& info, std::span<const QRgb> palette, std::span<const std::uint8_t> data, Reducer& out)
{
    const bool four = info.compression == dib::Rle4;
    auto color = [&](unsigned index) { return index < palette.size() ? palette[index] : qRgb(0, 0, 0); };
    // The position in stored order, y counting up from the bottom row; it is turned over where
    // pixels are placed.
    std::int64_t x = 0, y = 0;
    std::size_t at = 0;
    // Large enough for any run, whose length is a single byte.
    QRgb pixels[256];
    auto need = [&](std::size_t n) {
        // `at` moves on after need() has passed for the same number of bytes, so it can't exceed
        // the size and the subtraction can't wrap.
        if (data.size() - at < n)
            Truncated();
    };
    // Places `count` pixels from x on, of which those inside the row show.
    // An encoded run repeats one or two colours, and fills its boxes at once.
    auto place = [&](unsigned count, auto pixel, bool encoded) {
        // Clips the run at the right edge. With width 10, x = 8 and count 5, two pixels show. A
        // run starting at or past the edge shows none, but its bytes are still consumed.
        const std::int64_t shown = std::min<std::int64_t>(count, std::max<std::int64_t>(0, info.width - x));
        if (shown > 0) {
            const std::int64_t visual = info.height - 1 - y;
            if (encoded) {
                // An encoded run's colour depends just on whether i is odd or even, so the colours
                // of pixels 0 and 1 describe all of it.
                out.FillAlternating(visual, x, shown, color(pixel(0)), color(pixel(1)));
            } else {
                for (std::int64_t i = 0; i < shown; ++i)
                    pixels[i] = color(pixel(static_cast<unsigned>(i)));
                out.Add(visual, x, pixels, shown);
            }
        }
        // Stops one past the width, so x stays small however many runs follow on the same line.
        // Runs placed there show nothing until the line ends or the position is reset.
        x = std::min<std::int64_t>(x + count, info.width + 1);
    };
    // Ends once the top row is passed, even without an end-of-bitmap code. Data that run out
    // before either of them throw in need().
    while (y < info.height) {
        need(2);
        const unsigned count = data[at], value = data[at + 1];
        at += 2;
        if (count > 0) {
            // For RLE4, count 5 with value 0x12 gives the indices 1, 2, 1, 2, 1; for RLE8 it gives
            // five pixels of index 0x12.
            place(count, [&](unsigned i) { return four ? ((i & 1) ? value & 0x0F : value >> 4) : value; }, true);
            continue;
        }
        switch (value) {
        case 0:  // end of line
            x = 0;
            ++y;
            break;
        case 1:  // end of bitmap
            return;
        case 2:  // move right and up
            need(2);
            x = std::min<std::int64_t>(x + data[at], info.width + 1);
            // May go past the top row; the loop condition then ends the decoding before anything
            // is placed there.
            y += data[at + 1];
            at += 2;
            break;
        default: {  // a literal run, padded to a 16-bit boundary
            // Two pixels share a byte in RLE4, so 5 pixels take 3 bytes and one of padding. The
            // padding is counted in need() as well, since `at` steps over it.
            const std::size_t bytes = four ? (value + 1) / 2 : value;
            need(bytes + (bytes & 1));
            const std::uint8_t* run = data.data() + at;
            const std::int64_t shown = std::min<std::int64_t>(value, std::max<std::int64_t>(0, info.width - x));
            // RLE8 literals already are one index per byte and go to the reducer directly. The
            // other branch unpacks RLE4, and for an RLE8 run wholly off the row it just moves x.
            if (!four && shown > 0) {
                out.AddIndexed(info.height - 1 - y, x, run, shown);
                x = std::min<std::int64_t>(x + value, info.width + 1);
            } else {
                place(value, [&](unsigned i) { return four ? ((i & 1) ? run[i / 2] & 0x0F : run[i / 2] >> 4) : run[i]; },
                      false);
            }
            at += bytes + (bytes & 1);
            break;
        }
        }
    }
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
    // With the length check below, this makes the fixed fields readable without further tests: a
    // 12-byte header is read up to its end, the others up to byte 36, and the masks have a check
    // of their own where they follow the header.
    if (size != 12 && size != 40 && size != 52 && size != 56 && size != 64 && size != 108 && size != 124)
        Invalid();
    if (b.size() < size)
        Truncated();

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
        // Read as signed, since a negative height marks rows stored top-down.
        info.width = static_cast<std::int32_t>(U32(b, 4));
        height = static_cast<std::int32_t>(U32(b, 8));
        info.bitCount = U16(b, 14);
        info.compression = U32(b, 16);
        info.sizeImage = U32(b, 20);
        colorsUsed = U32(b, 32);
    }
    info.topDown = height < 0;
    // Negated in 64 bits: a height of -2147483648 becomes 2147483648, which the next check
    // refuses, where 32 bits would overflow.
    info.height = height < 0 ? -height : height;
    if (info.width <= 0 || info.height <= 0 || info.height > INT32_MAX)
        Invalid();

    const int bits = info.bitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        Invalid();
    // A compression has to agree with the bit count. Run-length rows must be bottom-up, which
    // DecodeRle takes for granted, and a 64-byte header is accepted uncompressed but with no other
    // scheme.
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
            // Without masks of its own, a 16-bit pixel has five bits a channel with the top bit
            // unused, and a 32-bit one has a byte a channel.
            const bool sixteen = bits == 16;
            info.masks[0] = sixteen ? 0x7C00 : 0xFF0000;
            info.masks[1] = sixteen ? 0x03E0 : 0x00FF00;
            info.masks[2] = sixteen ? 0x001F : 0x0000FF;
        } else {
            // The masks are part of newer headers and follow the older one.
            if (size == 40) {
                // After a 40-byte header come three masks, or four with an alpha mask. The fourth
                // is stepped over and not read, so the colour table is still found behind it.
                end += info.compression == AlphaBitFields ? 16 : 12;
                if (b.size() < end)
                    Truncated();
            }
            // Offset 40 serves both cases: it is the first byte after a 40-byte header, and the
            // place of the masks inside the longer ones.
            for (int i = 0; i < 3; ++i)
                info.masks[i] = U32(b, 40 + 4 * i);
        }
    }
    info.paletteOffset = end;
    if (bits <= 8) {
        // With 4 bits, full is 16: a count of 0 means all 16, 5 stays 5 and 20 is cut to 16. A
        // core header has no count, so its table is full. Above 8 bits paletteCount stays 0.
        const std::size_t full = std::size_t{1} << bits;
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
        // Entries are stored blue first. A fourth byte, where there is one, is ignored, so the
        // same reads serve both entry sizes.
        palette[i] = qRgb(b[at + 2], b[at + 1], b[at]);
    }
    return palette;
}

QImage DecodeReduced(const Info& info, std::span<const QRgb> palette, std::span<const std::uint8_t> data,
                     QSize area)
{
    // Run-length rows have no fixed length, so the data can't be measured beforehand; DecodeRle
    // throws when they end early.
    if (info.compression == Rle8 || info.compression == Rle4) {
        Reducer out(info.width, info.height, area);
        out.UsePalette(palette);
        DecodeRle(info, palette, data, out);
        return out.Finish();
    }
    // Checked before the picture is made, so that a header alone costs nothing.
    CheckRowsPresent(info, data);
    Reducer out(info.width, info.height, area);
    // The reducer receives indexed rows as bare indices, so it is given the table before the first
    // row.
    out.UsePalette(palette);
    AddRows(out, info, RowDecoder(info, palette), data.data(), 0, info.height);
    return out.Finish();
}

QImage DecodeReducedRows(const Info& info, std::span<const QRgb> palette, QSize area, const RowFetcher& fetch)
{
    // For uncompressed rows, and without a check that they exist: the caller does that first, as
    // Load does with RowsFit.
    const std::uint64_t stride = info.Stride();
    // With a stride of 3000 bytes a band is 1048576 / 3000 = 349 rows. A row longer than
    // kBandBytes would give 0, and the loop would not advance, so at least one row is taken.
    const std::int64_t band = static_cast<std::int64_t>(std::max<std::uint64_t>(1, kBandBytes / stride));
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(band * static_cast<std::int64_t>(stride)));
    Reducer out(info.width, info.height, area);
    const RowDecoder decode(info, palette);
    out.UsePalette(palette);
    for (std::int64_t first = 0; first < info.height; first += band) {
        // The last band may be shorter. The buffer is reused from band to band, so AddRows must be
        // done with one before the next is fetched.
        const std::int64_t count = std::min(band, info.height - first);
        fetch(first, count, rows.data());
        AddRows(out, info, decode, rows.data(), first, count);
    }
    return out.Finish();
}

QImage DecodeCorner(const Info& info, std::span<const QRgb> palette, std::span<const std::uint8_t> data, QSize area)
{
    // Tests for all the rows, because the top rows of a bottom-up picture lie at the end of the
    // data.
    CheckRowsPresent(info, data);
    const std::int64_t width = area.isEmpty() ? info.width : std::min<std::int64_t>(info.width, area.width());
    const std::int64_t height = area.isEmpty() ? info.height : std::min<std::int64_t>(info.height, area.height());
    QImage image = NewImage(width, height, info.alphaMask ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const RowDecoder decode(info, palette);
    for (std::int64_t y = 0; y < height; ++y) {
        const std::int64_t stored = info.topDown ? y : info.height - 1 - y;
        // Both formats NewImage is asked for keep 32 bits a pixel, so a scan line can be written
        // as an array of QRgb.
        decode(data.data() + static_cast<std::uint64_t>(stored) * info.Stride(), 0, static_cast<int>(width),
               reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y))));
    }
    return image;
}

}  // namespace dib


namespace {

// Where a bitmap file's parts lie.
struct Layout {
    dib::Info info;
    // Can be shorter than the bit count allows; lookups past its end give black.
    std::vector<QRgb> palette;
    std::uint64_t start = 0;  // of the pixels
};

// The headers and colour table of a bitmap file of `fileSize` bytes, whose
// first bytes (at least as far as the colour table's end) are `head`.
Layout ReadLayout(std::span<const std::uint8_t> head, std::uint64_t fileSize)
{
    // Tested before head[0] is touched, so the 14 bytes of the file header are there to read.
    if (fileSize < 14)
        Truncated();
    if (head[0] != 'B' || head[1] != 'M')
        Invalid();
    const std::uint32_t offBits = U32(head, 10);
    const auto header = head.subspan(14);
    Layout layout;
    dib::Info& info = layout.info;
    info = dib::ReadInfo(header);

    // A colour table that would run into the pixels is shorter than the
    // header claims: the pixel offset wins, as in files whose writers count
    // the colours loosely.
    const std::size_t headersEnd = 14 + info.paletteOffset;
    // For 8 bits and a 40-byte header, headersEnd is 54 and a full table ends at 1078. A pixel
    // offset of 454 then leaves (454 - 54) / 4 = 100 entries. The count has to be lowered before
    // ReadPalette uses it.
    if (offBits >= headersEnd && offBits < 14 + info.PaletteEnd())
        info.paletteCount = (offBits - headersEnd) / info.paletteEntrySize;
    layout.palette = dib::ReadPalette(info, header);

    // An offset that points into the headers, such as 0, can't be meant; the pixels are then taken
    // to follow the colour table.
    layout.start = offBits >= headersEnd ? offBits : 14 + info.PaletteEnd();
    // Callers subtract start from the file size, or cut the data there, and rely on it not being
    // larger.
    if (layout.start > fileSize)
        Truncated();
    return layout;
}

bool RunLength(const dib::Info& info) { return info.compression == dib::Rle8 || info.compression == dib::Rle4; }

}  // namespace

Graphic BmpReader::Read(std::vector<std::uint8_t> file) const
{
    const std::span<const std::uint8_t> bytes(file);
    // Has to come before ReadLayout, which would report a 0-byte file as truncated.
    if (bytes.empty())
        return Graphic::Empty(Graphic::Fit::Stretch);
    const Layout layout = ReadLayout(bytes, bytes.size());
    auto data = bytes.subspan(static_cast<std::size_t>(layout.start));
    // The header's image size matters for run-length data alone; 0 leaves the rest of the file to
    // the decoder. Uncompressed rows are measured by their stride.
    if (RunLength(layout.info) && layout.info.sizeImage != 0) {
        if (layout.info.sizeImage > data.size())
            Truncated();
        data = data.first(layout.info.sizeImage);
    }
    return Graphic::Decoded(
        BitmapInProfileColours(dib::DecodeReduced(layout.info, layout.palette, data, area_), bytes, *colours_),
        Graphic::Fit::Stretch);
}

Graphic BmpReader::Load(const QString& path) const
{
    const PictureFile file(path);
    if (file.size() > kMaxPictureFileBytes)
        throw core::Error(TooLargeMessage());
    // An uncompressed bitmap larger than its headers' first few KiB is decoded
    // straight from the file, a band of rows at a time: its pixels never sit
    // in memory whole, and a header that claims more rows than the file holds
    // fails before anything is read. The headers and colour table (at most
    // 14 + 124 + 16 + 1024 bytes) lie within those first bytes.
    constexpr std::size_t kHead = 4096;
    if (file.size() > kHead) {
        std::vector<std::uint8_t> head(kHead);
        file.ReadAt(0, head);
        // Given the true file size, not the head's, so that a pixel start beyond the first 4096
        // bytes is accepted.
        const Layout layout = ReadLayout(head, file.size());
        const dib::Info& info = layout.info;
        const std::uint64_t stride = info.Stride();
        if (!RunLength(info)) {
            // Also keeps the offsets computed in `fetch` inside the file, so stride * first can't
            // overflow.
            if (!RowsFit(info, file.size() - layout.start))
                Truncated();
            auto fetch = [&](std::int64_t first, std::int64_t count, std::uint8_t* into) {
                file.ReadAt(layout.start + stride * static_cast<std::uint64_t>(first),
                            std::span<std::uint8_t>(into, static_cast<std::size_t>(stride * static_cast<std::uint64_t>(count))));
            };
            return Graphic::Decoded(
                BitmapInProfileColours(dib::DecodeReducedRows(info, layout.palette, area_, fetch), head, file.size(),
                                       [&](std::uint64_t at, std::span<std::uint8_t> into) { file.ReadAt(at, into); },
                                       *colours_),
                Graphic::Fit::Stretch);
        }
    }
    // Small files and run-length ones come here. The limit is passed again, and a read that gives
    // no bytes is reported as too large.
    auto bytes = file.ReadAll(kMaxPictureFileBytes);
    if (!bytes)
        throw core::Error(TooLargeMessage());
    return Read(std::move(*bytes));
}

}  // namespace kit
