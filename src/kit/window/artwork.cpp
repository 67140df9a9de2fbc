/*
 * Looks a picture up among the registered pixel tables first and decodes the PNG only when no path
 * matches.
 */
#include "kit/window/artwork.h"

#include <QImageReader>

namespace kit {

namespace {
// A view, not a copy: the caller's array must outlive the lookups.
std::span<const PackedPicture> packed;
}  // namespace

void UsePackedArtwork(std::span<const PackedPicture> pictures) { packed = pictures; }

QImage Artwork(const QString& path)
{
    for (const PackedPicture& picture : packed) {
        if (path == QLatin1StringView(picture.path))
            return QImage(picture.bits, picture.width, picture.height, picture.bytesPerLine, picture.format);
    }
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

}  // namespace kit
