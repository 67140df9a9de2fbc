#pragma once
#include <QImage>
#include <QSize>

namespace kit {

// A photo's Exif orientation (see ExifOrientation), applied to its picture.

// The area the stored picture must cover so that, once turned, it covers
// `area`: the same area, or its sides swapped for the orientations 5 to 8,
// which turn the picture a quarter.
QSize StoredArea(QSize area, int orientation);

// The stored picture as it is meant to be seen: mirrored and turned as
// `orientation` says (1, or any value outside 2 to 8, leaves it as it is).
QImage Oriented(const QImage& stored, int orientation);

}  // namespace kit
