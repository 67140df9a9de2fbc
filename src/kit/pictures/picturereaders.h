#pragma once
#include <QSize>
#include <QString>
#include <cstdint>
#include <memory>
#include <span>

#include "kit/pictures/bmpreader.h"
#include "kit/pictures/icoreader.h"
#include "kit/pictures/jpegreader.h"

namespace kit {

// The viewer's three readers, set up for the area their pictures are drawn
// in and the screen they are shown on, and the choice among them by a file
// name's extension. Pictures with a colour profile are converted to the
// screen's own profile, as the desktop publishes it (empty: sRGB).
class PictureReaders {
public:
    PictureReaders(QSize area, int screenDepth, std::span<const std::uint8_t> screenProfile = {})
        : colours_(std::make_shared<const ColourTarget>(screenProfile)), bmp_(area, colours_), ico_(screenDepth),
          jpeg_(colours_)
    {
    }

    // The reader for a name ending exactly in ".bmp", ".ico" or ".jpg"; none
    // for any other name.
    const PictureReader* For(const QString& name) const;

private:
    std::shared_ptr<const ColourTarget> colours_;
    BmpReader bmp_;
    IcoReader ico_;
    JpegReader jpeg_;
};

}  // namespace kit
