#pragma once
#include <QImage>
#include <QString>

namespace kit {

// One of the program's own pictures, built in as a PNG resource. Its format is
// named: left to guess it, Qt would load each of its image format plugins (a
// shared library apiece) at the program's start to look at the bytes.
QImage Artwork(const QString& path);

}  // namespace kit
