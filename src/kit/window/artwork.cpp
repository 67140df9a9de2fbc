/*
 * Reads a picture strictly as PNG; failure yields a null QImage.
 */
#include "kit/window/artwork.h"

#include <QImageReader>

namespace kit {

QImage Artwork(const QString& path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

}  // namespace kit
