#pragma once
#include <QImage>
#include <QSize>
#include <memory>
#include <span>

#include "kit/pictures/colourprofile.h"
#include "kit/pictures/picturereader.h"

namespace kit {

// JPEG files through libjpeg. The load reads the header only (a 0-byte file
// not even that); the pixels are decoded when the picture is first drawn, at
// the smallest scale that still covers the area, and rows that still exceed
// it are averaged into boxes as they come (see Reducer), so memory follows
// the area whatever the frame's size. The codec's errors read
// "JPEG error #<its message code>"; its warnings (damage it can live with) are
// ignored and show as a damaged picture. Greyscale, CMYK (Adobe's inverted
// form included) and progressive files are drawn in their right colours.
// An Exif orientation turns the picture upright, and an embedded colour
// profile is applied, converting to `colours` (see PhotoLook).
class JpegReader : public PictureReader {
public:
    explicit JpegReader(std::shared_ptr<const ColourTarget> colours = ColourTarget::Srgb()) : colours_(std::move(colours)) {}
    Graphic Read(std::vector<std::uint8_t> bytes) const override;
    // The codec's own code for a picture larger than it decodes: a file
    // longer than kMaxPictureFileBytes, or one over kMaxJpegWorkBlocks.
    std::string TooLargeMessage() const override;

    // What a decoding asked of the codec: the rows it decoded (the rows after
    // the data's end are filler, which is not decoded row by row) and its
    // work, as counted against kMaxJpegWorkBlocks while it went.
    struct DecodeCost {
        std::int64_t codecRows = 0;
        std::uint64_t work = 0;
    };
    // Decodes the pixels for an area of `area` pixels, at full size when the
    // area is empty. Throws the "JPEG error" failure.
    static QImage Decode(std::span<const std::uint8_t> bytes, QSize area,
                         const ColourTarget& colours = *ColourTarget::Srgb(), DecodeCost* cost = nullptr);
    static QImage Decode(std::span<const std::uint8_t> bytes, QSize area, DecodeCost* cost);
    // The numerator M of the smallest scale M/8 at which a picture of `picture`
    // pixels still covers `area` (8 when even full size does not).
    static int ScaleFor(QSize picture, QSize area);

private:
    std::shared_ptr<const ColourTarget> colours_;
};

// A progressive file may carry any number of scans, each a pass over the
// whole picture: a few bytes each that make decoding take hours. Real files
// use about ten; more than this is refused.
inline constexpr int kMaxJpegScans = 100;
// Progressive, multi-scan and arithmetic-coded files can cover a huge frame
// in a few bytes, so their decoding is budgeted by its work: the blocks each
// scan covers, summed over the scans, and the blocks of the coefficient
// buffer that a file of several scans needs, each weighted by what it costs
// (in units of about 0.15 us of a loaded 2-core machine's time). The work is
// predicted from the headers before anything is allocated, and counted
// again as the codec goes, which stops it there; beyond this the file is
// refused as too large. The costliest files within it, a single greyscale
// scan over 1.2 million buffered blocks (150 MB) or an arithmetic-coded
// greyscale frame of 2048 x 2048 whose every block holds 63 large
// coefficients, take less than a second of processor time there. A
// progressive photo of 24 million pixels (4:2:0, the codec's usual ten
// scans) and an arithmetic-coded one of 2.7 million still fit; the
// greyscale frame of 16384 x 8192 whose few KB of scans claim every block
// does not, whatever its scans. A sequential Huffman-coded file is not
// budgeted: each block of its data takes a bit or two, so its work follows
// its length, and the rows after its data's end are copied, not decoded.
inline constexpr std::uint64_t kMaxJpegWorkBlocks = 6ull << 20;

}  // namespace kit
