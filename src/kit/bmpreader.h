#pragma once
#include <QImage>
#include <cstdint>
#include <span>
#include <vector>

#include "kit/picturereader.h"

namespace kit {

// Windows bitmap files: 1, 4, 8, 16, 24 and 32 bits a pixel, RLE8 and RLE4,
// bit fields, bottom-up and top-down rows, OS/2 core headers and colour tables
// shorter than the bit count allows. Decoded at load; a 0-byte file is an empty
// picture. Failures: "Stream read error" for a file that ends before what its
// headers announce, "Bitmap image is not valid" for anything else.
class BmpReader : public PictureReader {
public:
    Graphic Read(std::span<const std::uint8_t> bytes) const override;
    std::string InvalidMessage() const override;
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
// The pixels: `data` starts at the first row stored. Throws "Stream read error"
// when the data end before the rows the header announces.
QImage DecodePixels(const Info& info, std::span<const QRgb> palette, std::span<const std::uint8_t> data);

}  // namespace dib
}  // namespace kit
