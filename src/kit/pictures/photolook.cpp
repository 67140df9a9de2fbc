/*
 * Carries a JPEG's orientation and colour profile from its saved markers to the finished picture.
 * Read turns the markers into both settings; StoredArea uses the orientation to size the decoding,
 * and Shown applies colour and then orientation to the result.
 */
#include "kit/pictures/photolook.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <jpeglib.h>

#include "kit/pictures/codecs.h"
#include "kit/pictures/exif.h"
#include "kit/pictures/orientation.h"

namespace kit {
namespace {

constexpr int kApp1 = JPEG_APP0 + 1, kApp2 = JPEG_APP0 + 2;

}  // namespace

void PhotoLook::KeepMarkers(jpeg_decompress_struct& info)
{
    // A marker's 16-bit length counts its own two bytes, so its data, at most 65533 bytes, is
    // never cut short by this limit.
    Jpeg().save_markers(&info, kApp1, 0xFFFF);
    Jpeg().save_markers(&info, kApp2, 0xFFFF);
}

PhotoLook PhotoLook::Read(jpeg_decompress_struct& info, const ColourTarget& target)
{
    PhotoLook look;
    // The first Exif block counts; other APP1 blocks (XMP) are passed over.
    static const char kExif[6] = {'E', 'x', 'i', 'f', 0, 0};
    for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next) {
        if (m->marker == kApp1 && m->data_length >= sizeof kExif && std::memcmp(m->data, kExif, sizeof kExif) == 0) {
            look.orientation_ = ExifOrientation({m->data, m->data_length});
            break;
        }
    }

    // The codec checks the chunks' numbering and count; a broken set is no profile.
    JOCTET* data = nullptr;
    unsigned int length = 0;
    if (Jpeg().read_icc_profile(&info, &data, &length) && data) {
        // The codec allocates the profile with malloc and leaves it to the caller, so it must go
        // back through free.
        const std::unique_ptr<JOCTET, decltype(&std::free)> owned(data, &std::free);
        using Pixels = ColourTransform::Pixels;
        Pixels pixels = Pixels::Rgb;
        // YCCK is grouped with CMYK because the codec decodes it to CMYK.
        if (info.jpeg_color_space == JCS_GRAYSCALE)
            pixels = Pixels::Grey;
        else if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK)
            pixels = info.saw_Adobe_marker ? Pixels::InvertedCmyk : Pixels::Cmyk;
        look.colour_ = ColourTransform({data, length}, pixels, target);
    }
    return look;
}

// Unqualified, the name would find this one-argument member and not compile.
QSize PhotoLook::StoredArea(QSize area) const { return kit::StoredArea(area, orientation_); }

QImage PhotoLook::Shown(QImage stored) const
{
    colour_.Apply(stored);
    return Oriented(stored, orientation_);
}

}  // namespace kit
