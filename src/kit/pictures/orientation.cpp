/*
 * Works out which stored area must be decoded for a turned picture, and afterwards builds the
 * upright picture by looking up, for each pixel shown, the stored one that belongs there.
 */
#include "kit/pictures/orientation.h"

#include <new>

namespace kit {
namespace {

bool Quarter(int orientation) { return orientation >= 5 && orientation <= 8; }

}  // namespace

QSize StoredArea(QSize area, int orientation) { return Quarter(orientation) ? area.transposed() : area; }

QImage Oriented(const QImage& stored, int orientation)
{
    if (orientation < 2 || orientation > 8 || stored.isNull())
        return stored;
    const QImage in = stored.convertToFormat(QImage::Format_RGB32);
    const int w = in.width(), h = in.height();
    // For 5 to 8 x runs up to h - 1 and y up to w - 1, which keeps the swapped lookups below
    // inside the stored picture.
    QImage out(Quarter(orientation) ? QSize(h, w) : QSize(w, h), QImage::Format_RGB32);
    if (out.isNull())
        throw std::bad_alloc();
    // Each shown pixel (x, y) takes the stored pixel (sx, sy) that lands there.
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            int sx = x, sy = y;
            switch (orientation) {
            case 2: sx = w - 1 - x; break;
            case 3: sx = w - 1 - x; sy = h - 1 - y; break;
            case 4: sy = h - 1 - y; break;
            case 5: sx = y; sy = x; break;
            // A stored 3 x 2 picture becomes 2 x 3, and its pixel (0, 0) comes from stored (0, 1),
            // the bottom left.
            case 6: sx = y; sy = h - 1 - x; break;
            case 7: sx = w - 1 - y; sy = h - 1 - x; break;
            case 8: sx = w - 1 - y; sy = x; break;
            }
            row[x] = reinterpret_cast<const QRgb*>(in.constScanLine(sy))[sx];
        }
    }
    return out;
}

}  // namespace kit
