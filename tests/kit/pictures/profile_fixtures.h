#pragma once
// Colour profiles made with Little CMS for the tests: sRGB itself, one whose
// red and green are swapped, and a few that no picture should be shown with.
#include <cstdint>
#include <vector>

#include <lcms2.h>

namespace fixtures {

inline std::vector<std::uint8_t> ProfileBytes(cmsHPROFILE profile)
{
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<std::uint8_t> bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

inline cmsToneCurve* SrgbCurve()
{
    const cmsFloat64Number params[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    return cmsBuildParametricToneCurve(nullptr, 4, params);
}

// An RGB profile with sRGB's white, curves and blue, given red and green
// primaries (CIE xy).
inline std::vector<std::uint8_t> RgbProfile(double rx, double ry, double gx, double gy)
{
    const cmsCIExyY white = {0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries = {{rx, ry, 1.0}, {gx, gy, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* curve = SrgbCurve();
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(curve);
    return ProfileBytes(profile);
}

inline std::vector<std::uint8_t> SrgbProfile() { return ProfileBytes(cmsCreate_sRGBProfile()); }

// Device red is sRGB's green and device green sRGB's red: a picture stored
// with red and green swapped shows in its true colours through it.
inline std::vector<std::uint8_t> SwappingProfile() { return RgbProfile(0.30, 0.60, 0.64, 0.33); }

// A greyscale profile of linear light: grey 128 is sRGB's 188.
inline std::vector<std::uint8_t> LinearGreyProfile()
{
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), linear);
    cmsFreeToneCurve(linear);
    return ProfileBytes(profile);
}

// A CMYK profile whose colours follow the black ink alone, from white
// without it to black with all of it: cyan, magenta and yellow do nothing.
inline std::vector<std::uint8_t> BlackOnlyCmykProfile()
{
    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(profile, 4.3);
    cmsSetDeviceClass(profile, cmsSigOutputClass);
    cmsSetColorSpace(profile, cmsSigCmykData);
    cmsSetPCS(profile, cmsSigLabData);
    cmsUInt16Number table[16 * 3];
    for (int i = 0; i < 16; ++i) {
        const bool black = (i & 1) != 0;  // the last input varies fastest
        const cmsCIELab lab = {black ? 0.0 : 100.0, 0, 0};
        cmsFloat2LabEncoded(&table[3 * i], &lab);
    }
    // Curves, table, curves: the form of a version-4 device-to-PCS tag.
    cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, 4, 3);
    cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 4, nullptr));
    cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocCLut16bit(nullptr, 2, 4, 3, table));
    cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    cmsWriteTag(profile, cmsSigAToB0Tag, pipeline);
    cmsPipelineFree(pipeline);
    cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    return ProfileBytes(profile);
}

// The same profile grown to `size` bytes: unused space after its tags, and
// the header's size field saying so.
inline std::vector<std::uint8_t> GrownProfile(std::vector<std::uint8_t> profile, std::size_t size)
{
    profile.resize(size, 0);
    for (int i = 0; i < 4; ++i)
        profile[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (24 - 8 * i));
    return profile;
}

}  // namespace fixtures
