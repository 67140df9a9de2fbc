#pragma once
#include <QImage>
#include <QSize>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "kit/pictures/colourprofile.h"
#include "kit/pictures/picturereader.h"

namespace kit {

// Windows bitmap files: 1, 4, 8, 16, 24 and 32 bits a pixel, RLE8 and RLE4,
// bit fields, bottom-up and top-down rows, OS/2 core headers and colour tables
// shorter than the bit count allows. Decoded at load; a 0-byte file is an empty
// picture. Failures: "Stream read error" for a file that ends before what its
// headers announce, "Bitmap image is not valid" for anything else.
//
// A bitmap is drawn stretched into its area, so a picture larger than the
// area is decoded reduced: each axis on its own by the largest whole factor
// that still covers the area, every pixel averaged into its box. The picture
// then costs a band of its rows plus a picture of about the area's size,
// whatever its width and height; only the file's length is limited
// (kMaxPictureFileBytes), since every byte of it is read.
//
// A version-5 bitmap's embedded colour profile is applied, converting to
// `colours`, on the picture once reduced (see BitmapInProfileColours).
class BmpReader : public PictureReader {
public:
    // `area` is the size the pictures are drawn at; an empty one keeps every pixel.
    explicit BmpReader(QSize area = {}, std::shared_ptr<const ColourTarget> colours = ColourTarget::Srgb())
        : area_(area), colours_(std::move(colours))
    {
    }

    Graphic Read(std::vector<std::uint8_t> bytes) const override;
    // Reads a large uncompressed bitmap from the file a band of rows at a
    // time; any other file whole. A file longer than kMaxPictureFileBytes is
    // refused with TooLargeMessage().
    Graphic Load(const QString& path) const override;

private:
    QSize area_;
    std::shared_ptr<const ColourTarget> colours_;
};

// The device-independent bitmap inside a bitmap file, shared with the icon
// reader whose images are stored the same way.
namespace dib {

enum Compression : std::uint32_t { Rgb = 0, Rle8 = 1, Rle4 = 2, BitFields = 3, AlphaBitFields = 6 };

struct Info {
    std::uint32_t headerSize = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;  // always positive; see topDown
    bool topDown = false;
    int bitCount = 0;
    std::uint32_t compression = Rgb;
    std::uint32_t sizeImage = 0;
    std::uint32_t masks[3] = {0, 0, 0};  // red, green, blue for 16 and 32 bits
    std::uint32_t alphaMask = 0;  // set by icons only: bitmap files are drawn opaque
    std::size_t paletteOffset = 0;     // from the start of the info header
    std::size_t paletteCount = 0;      // entries the bit count and the header allow
    std::size_t paletteEntrySize = 4;  // 3 in OS/2 core bitmaps
    std::size_t PaletteEnd() const { return paletteOffset + paletteCount * paletteEntrySize; }
    std::uint64_t Stride() const { return ((static_cast<std::uint64_t>(width) * bitCount + 31) / 32) * 4; }
};

// The info header at the start of `bytes`, checked. Throws the bitmap failures.
Info ReadInfo(std::span<const std::uint8_t> bytes);
// The colour table (at most 256 entries) as opaque colours.
std::vector<QRgb> ReadPalette(const Info& info, std::span<const std::uint8_t> bytes);
// The pixels, averaged by whole factors (one per axis) to the smallest size
// that still covers `area` (an empty area: every pixel), opaque. `data`
// starts at the first row stored. Throws "Stream read error" when the data
// end before the rows the header announces.
QImage DecodeReduced(const Info& info, std::span<const QRgb> palette, std::span<const std::uint8_t> data,
                     QSize area);
// DecodeReduced for uncompressed rows that `fetch(first, count, into)` reads
// a band at a time: `count` stored rows from row `first` on, into `into`.
// A band holds kBandBytes, or one row where a row is longer.
inline constexpr std::uint64_t kBandBytes = 1u << 20;
using RowFetcher = std::function<void(std::int64_t first, std::int64_t count, std::uint8_t* into)>;
QImage DecodeReducedRows(const Info& info, std::span<const QRgb> palette, QSize area, const RowFetcher& fetch);
// The top-left corner of an uncompressed picture, at most `area` (an empty
// area: the whole picture), with the alpha channel that info.alphaMask gives.
// Only the rows it shows are decoded, but the data must hold every row.
QImage DecodeCorner(const Info& info, std::span<const QRgb> palette, std::span<const std::uint8_t> data,
                    QSize area);

}  // namespace dib
}  // namespace kit
