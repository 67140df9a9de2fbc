#include "core/picturename.h"

namespace core {

std::string_view FileExtension(std::string_view name)
{
    // On this system "/" is the only folder separator; there are no drive colons.
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || name.find('/', dot) != std::string_view::npos)
        return {};
    return name.substr(dot);
}

PictureKind PictureKindOf(std::string_view name)
{
    const std::string_view ext = FileExtension(name);
    if (ext == ".bmp")
        return PictureKind::Bitmap;
    if (ext == ".ico")
        return PictureKind::Icon;
    if (ext == ".jpg")
        return PictureKind::Jpeg;
    return PictureKind::Unsupported;
}

}  // namespace core
