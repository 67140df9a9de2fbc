#pragma once
#include <QImage>
#include <QSize>
#include <span>

#include "kit/pictures/picturereader.h"

namespace kit {

// Windows icon files. The load checks the six-byte header only: fewer bytes
// are a "Stream read error", a resource type above 1 is "Icon image is not
// valid", and type 0 stands for the system's standard application icon. The
// image is chosen and decoded when the picture is first drawn: of several, the
// one nearest 32 x 32 pixels, then the deepest the screen can show. Images are
// device-independent bitmaps (with their transparency mask) or PNG files. An
// icon is drawn unscaled from the area's top-left corner, so only the part
// inside the area is decoded.
class IcoReader : public PictureReader {
public:
    explicit IcoReader(int screenDepth = 32) : screenDepth_(screenDepth) {}

    Graphic Read(std::vector<std::uint8_t> bytes) const override;

    // The chosen image of an icon file, decoded as far as `area` shows it (an
    // empty area: whole); throws "Icon image is not valid".
    static QImage DecodeIcon(std::span<const std::uint8_t> bytes, int screenDepth, QSize area = {});
    // The system's standard application icon, 32 x 32.
    static QImage StandardApplicationIcon();

private:
    int screenDepth_;
};

}  // namespace kit
