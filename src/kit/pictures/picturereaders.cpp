/*
 * Chooses a reader by the kind core::PictureKindOf finds in the name; the pointer returned belongs
 * to this object and must not outlive it, and callers must handle null.
 */
#include "kit/pictures/picturereaders.h"

#include <QFile>

#include "core/picturename.h"

namespace kit {

const PictureReader* PictureReaders::For(const QString& name) const
{
    const QByteArray bytes = QFile::encodeName(name);
    switch (core::PictureKindOf(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))) {
    case core::PictureKind::Bitmap:
        return &bmp_;
    case core::PictureKind::Icon:
        return &ico_;
    case core::PictureKind::Jpeg:
        return &jpeg_;
    case core::PictureKind::Unsupported:
        break;
    }
    return nullptr;
}

}  // namespace kit
