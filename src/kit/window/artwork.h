#pragma once
#include <QImage>
#include <QString>
#include <span>

namespace kit {

// One of the program's own pictures, built in as a PNG resource. Its format is
// named: left to guess it, Qt would load each of its image format plugins (a
// shared library apiece) at the program's start to look at the bytes. A
// picture also built in as pixels (UsePackedArtwork) is given from those,
// sharing them, without being decoded.
QImage Artwork(const QString& path);

// A picture already in pixels: what the PNG resource at `path` reads as, in
// the same format. `bits` lives as long as the program.
struct PackedPicture {
    const char* path;
    int width;
    int height;
    int bytesPerLine;
    QImage::Format format;
    const uchar* bits;
};

// From now on Artwork gives these pictures from their pixels. Called once, at
// the start, before any picture is asked for.
void UsePackedArtwork(std::span<const PackedPicture> pictures);

}  // namespace kit
