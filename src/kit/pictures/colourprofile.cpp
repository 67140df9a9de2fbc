#include "kit/pictures/colourprofile.h"

#include <lcms2.h>
#include <new>
#include <utility>
#include <vector>

#include "kit/pictures/codecs.h"

namespace kit {
namespace {

// Our pixels in memory: QImage's RGB32 and the codec's BGRX rows are blue,
// green, red and a fourth byte. A grey picture's grey is its blue byte, the
// other three following it as extra bytes.
constexpr cmsUInt32Number kBgrx = TYPE_BGRA_8;
constexpr cmsUInt32Number kGreyx = COLORSPACE_SH(PT_GRAY) | CHANNELS_SH(1) | BYTES_SH(1) | EXTRA_SH(3);

bool DescribesDevice(cmsHPROFILE profile)
{
    switch (Lcms().GetDeviceClass(profile)) {
    case cmsSigInputClass:
    case cmsSigDisplayClass:
    case cmsSigOutputClass:
    case cmsSigColorSpaceClass:
        return true;
    default:
        return false;
    }
}

cmsHPROFILE Open(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty() || bytes.size() > kMaxColourProfileBytes)
        return nullptr;
    cmsHPROFILE profile = Lcms().OpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
    if (profile && !DescribesDevice(profile)) {
        Lcms().CloseProfile(profile);
        return nullptr;
    }
    return profile;
}

}  // namespace

ColourTarget::ColourTarget(std::span<const std::uint8_t> screenProfile)
{
    // The screen's profile must take colours in: an RGB profile that a
    // transform from sRGB can reach.
    if (cmsHPROFILE screen = Open(screenProfile)) {
        cmsHPROFILE srgb = Lcms().Create_sRGBProfile();
        cmsHTRANSFORM probe = nullptr;
        if (srgb && Lcms().GetColorSpace(screen) == cmsSigRgbData)
            probe = Lcms().CreateTransform(srgb, kBgrx, screen, kBgrx, INTENT_PERCEPTUAL, 0);
        if (srgb)
            Lcms().CloseProfile(srgb);
        if (probe) {
            Lcms().DeleteTransform(probe);
            profile_ = screen;
            screens_ = true;
            return;
        }
        Lcms().CloseProfile(screen);
    }
    profile_ = Lcms().Create_sRGBProfile();
    if (!profile_)
        throw std::bad_alloc();
}

ColourTarget::~ColourTarget() { Lcms().CloseProfile(profile_); }

std::shared_ptr<const ColourTarget> ColourTarget::Srgb()
{
    static const std::shared_ptr<const ColourTarget> srgb = std::make_shared<const ColourTarget>();
    return srgb;
}

ColourTransform::ColourTransform(std::span<const std::uint8_t> profile, Pixels pixels, const ColourTarget& target)
    : pixels_(pixels)
{
    cmsHPROFILE embedded = Open(profile);
    if (!embedded)
        return;
    const cmsColorSpaceSignature space = Lcms().GetColorSpace(embedded);
    cmsUInt32Number format = 0;
    switch (pixels) {
    case Pixels::Rgb:
        format = space == cmsSigRgbData ? kBgrx : 0;
        break;
    case Pixels::Grey:
        format = space == cmsSigGrayData ? kGreyx : 0;
        break;
    case Pixels::Cmyk:
        format = space == cmsSigCmykData ? TYPE_CMYK_8 : 0;
        break;
    case Pixels::InvertedCmyk:
        format = space == cmsSigCmykData ? TYPE_CMYK_8_REV : 0;
        break;
    }
    // The fourth byte of our pixels is no colour: it is passed over, or copied
    // where the pixels are converted in place.
    if (format != 0)
        transform_ = Lcms().CreateTransform(embedded, format, target.profile_, kBgrx, INTENT_PERCEPTUAL,
                                        pixels == Pixels::Rgb ? cmsFLAGS_COPY_ALPHA : 0);
    Lcms().CloseProfile(embedded);
}

ColourTransform::~ColourTransform()
{
    if (transform_)
        Lcms().DeleteTransform(transform_);
}

ColourTransform::ColourTransform(ColourTransform&& other) noexcept
    : transform_(std::exchange(other.transform_, nullptr)), pixels_(other.pixels_)
{
}

ColourTransform& ColourTransform::operator=(ColourTransform&& other) noexcept
{
    if (this != &other) {
        if (transform_)
            Lcms().DeleteTransform(transform_);
        transform_ = std::exchange(other.transform_, nullptr);
        pixels_ = other.pixels_;
    }
    return *this;
}

void ColourTransform::Apply(QImage& image) const
{
    if (!transform_ || image.isNull() || pixels_ == Pixels::Cmyk || pixels_ == Pixels::InvertedCmyk)
        return;
    if (image.format() != QImage::Format_RGB32)
        image = image.convertToFormat(QImage::Format_RGB32);
    if (image.isNull())
        throw std::bad_alloc();
    // A row at a time through a row of its own, so the pixels never have to
    // be read and written in the same place.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(image.width()) * 4);
    for (int y = 0; y < image.height(); ++y) {
        std::uint8_t* line = image.scanLine(y);
        Lcms().DoTransform(transform_, line, row.data(), static_cast<cmsUInt32Number>(image.width()));
        for (std::size_t x = 0; x < row.size(); x += 4) {
            line[x] = row[x];
            line[x + 1] = row[x + 1];
            line[x + 2] = row[x + 2];
        }
    }
}

void ColourTransform::CmykToBgrx(const std::uint8_t* cmyk, std::uint8_t* bgrx, int width) const
{
    if (transform_ && width > 0)
        Lcms().DoTransform(transform_, cmyk, bgrx, static_cast<cmsUInt32Number>(width));
}

}  // namespace kit
