#pragma once
#include <QImage>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace kit {

// Colour profiles, as pictures embed them and as the desktop publishes the
// screen's, applied with Little CMS.
//
// A profile larger than this is taken for absurd and ignored: it is what the
// 255 chunks of a JPEG file can carry, and far more than any real profile
// holds. A profile is read whole into memory, so this also bounds its cost.
inline constexpr std::size_t kMaxColourProfileBytes = std::size_t{255} * 65519;

// What pictures with a profile are converted to: the screen's own profile
// where the desktop publishes one that can take colours, sRGB otherwise.
class ColourTarget {
public:
    // The screen's profile as the desktop publishes it; empty, malformed or
    // unsuitable bytes mean sRGB.
    explicit ColourTarget(std::span<const std::uint8_t> screenProfile = {});
    ~ColourTarget();
    ColourTarget(const ColourTarget&) = delete;
    ColourTarget& operator=(const ColourTarget&) = delete;

    // True when the screen's profile is used, false for sRGB.
    bool screens() const { return screens_; }

    // The sRGB target, shared by every reader not told of a screen.
    static std::shared_ptr<const ColourTarget> Srgb();

private:
    friend class ColourTransform;
    void* profile_ = nullptr;  // cmsHPROFILE
    bool screens_ = false;
};

// The conversion of one picture's embedded profile to the target. Empty (and
// false) when there is no profile, when it is malformed or absurd, when it
// describes another kind of pixel than the picture's, or when it is no
// profile of a device or colour space (a link, an abstract or a named-colour
// profile): the picture then shows as if it had none.
class ColourTransform {
public:
    // The pixels the profile must describe.
    enum class Pixels { Rgb, Grey, Cmyk, InvertedCmyk /* Adobe's: 255 is no ink */ };

    ColourTransform() = default;
    ColourTransform(std::span<const std::uint8_t> profile, Pixels pixels, const ColourTarget& target);
    ~ColourTransform();
    ColourTransform(ColourTransform&& other) noexcept;
    ColourTransform& operator=(ColourTransform&& other) noexcept;

    explicit operator bool() const { return transform_ != nullptr; }

    // Converts an opaque picture of red, green and blue (grey pictures have
    // the three equal) in place; the picture comes back as Format_RGB32.
    void Apply(QImage& image) const;
    // Converts `width` pixels of CMYK bytes into blue, green, red bytes with a
    // fourth byte left as it is (the codec's BGRX rows).
    void CmykToBgrx(const std::uint8_t* cmyk, std::uint8_t* bgrx, int width) const;

private:
    void* transform_ = nullptr;  // cmsHTRANSFORM
    Pixels pixels_ = Pixels::Rgb;
};

}  // namespace kit
