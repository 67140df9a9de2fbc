#pragma once
#include <QImage>
#include <QSize>

#include "kit/pictures/colourprofile.h"

struct jpeg_decompress_struct;

namespace kit {

// How a JPEG photo is meant to be seen beyond its pixels, from the markers
// before its frame: the Exif orientation (APP1) and the embedded colour
// profile (the APP2 "ICC_PROFILE" chunks, which libjpeg-turbo puts back
// together). Both cost nothing to read; a damaged block of either is ignored.
class PhotoLook {
public:
    // Asks the codec to keep the markers that hold them; before the header is read.
    static void KeepMarkers(jpeg_decompress_struct& info);
    // What the kept markers say, after the header has been read, with the
    // profile's conversion to `target`.
    static PhotoLook Read(jpeg_decompress_struct& info, const ColourTarget& target);

    int orientation() const { return orientation_; }
    const ColourTransform& colour() const { return colour_; }

    // The area that the stored picture must cover (see StoredArea).
    QSize StoredArea(QSize area) const;
    // The stored picture, reduced to its area, in its meant colours and turned
    // upright. A CMYK picture was converted row by row (see colour()), before
    // its reduction, which keeps three channels only.
    QImage Shown(QImage stored) const;

private:
    int orientation_ = 1;
    ColourTransform colour_;
};

}  // namespace kit
