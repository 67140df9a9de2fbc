#pragma once
#include <QImage>
#include <QSize>
#include <span>

#include "kit/pictures/picturereader.h"

namespace kit {

// JPEG files through libjpeg. The load reads the header only (a 0-byte file
// not even that); the pixels are decoded when the picture is first drawn, at
// the smallest scale that still covers the area. The codec's errors read
// "JPEG error #<its message code>"; its warnings (damage it can live with) are
// ignored and show as a damaged picture. Greyscale, CMYK (Adobe's inverted
// form included) and progressive files are drawn in their right colours.
class JpegReader : public PictureReader {
public:
    Graphic Read(std::vector<std::uint8_t> bytes) const override;
    std::string InvalidMessage() const override;

    // Decodes the pixels for an area of `area` pixels, at full size when the
    // area is empty. Throws the "JPEG error" failure.
    static QImage Decode(std::span<const std::uint8_t> bytes, QSize area);
    // The numerator M of the smallest scale M/8 at which a picture of `picture`
    // pixels still covers `area` (8 when even full size does not).
    static int ScaleFor(QSize picture, QSize area);
};

// A progressive file may carry any number of scans, each a pass over the
// whole picture: a few bytes each that make decoding take hours. Real files
// use about ten; more than this is refused.
inline constexpr int kMaxJpegScans = 100;

}  // namespace kit
