#pragma once
#include <string_view>

namespace core {

// The extension of a file name: from its last "." to the end, unless a folder
// separator follows that "."; otherwise empty. Bytes are compared as they are.
std::string_view FileExtension(std::string_view name);

enum class PictureKind { Unsupported, Bitmap, Icon, Jpeg };

// The picture kind a name's extension stands for: exactly ".bmp", ".ico" or
// ".jpg" (so ".JPG" and ".jpeg" are not pictures).
PictureKind PictureKindOf(std::string_view name);

}  // namespace core
