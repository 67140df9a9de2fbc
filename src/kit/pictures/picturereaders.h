#pragma once
#include <QSize>
#include <QString>

#include "kit/pictures/bmpreader.h"
#include "kit/pictures/icoreader.h"
#include "kit/pictures/jpegreader.h"

namespace kit {

// The viewer's three readers, set up for the area their pictures are drawn
// in, and the choice among them by a file name's extension.
class PictureReaders {
public:
    PictureReaders(QSize area, int screenDepth) : bmp_(area), ico_(screenDepth) {}

    // The reader for a name ending exactly in ".bmp", ".ico" or ".jpg"; none
    // for any other name.
    const PictureReader* For(const QString& name) const;

private:
    BmpReader bmp_;
    IcoReader ico_;
    JpegReader jpeg_;
};

}  // namespace kit
