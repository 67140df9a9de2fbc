#pragma once
#include <QImage>
#include <QString>

namespace kit {

// One of the program's own pictures, built in as a PNG resource. Its format is
// named: left to guess it, Qt would load each of its image format plugins to
// look at the bytes, several milliseconds of the program's start.
QImage Artwork(const QString& path);

}  // namespace kit
