#pragma once
// The JPEG codec and Little CMS are opened the first time a picture needs
// them, not with the program: the window shows neither a photo nor a colour
// profile, and every library the program is linked with is loaded and bound
// before main, on each start. The calls are typed from the libraries' own
// headers, so a mismatch fails to compile.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>
#include <lcms2.h>

namespace kit {

// The libraries' names, as the dynamic loader knows them.
inline constexpr const char* kJpegLibrary = TESSARO_JPEG_SONAME;
inline constexpr const char* kLcmsLibrary = TESSARO_LCMS2_SONAME;

struct JpegCalls {
    decltype(&::jpeg_std_error) std_error;
    decltype(&::jpeg_CreateDecompress) CreateDecompress;
    decltype(&::jpeg_destroy_decompress) destroy_decompress;
    decltype(&::jpeg_mem_src) mem_src;
    decltype(&::jpeg_save_markers) save_markers;
    decltype(&::jpeg_read_header) read_header;
    decltype(&::jpeg_has_multiple_scans) has_multiple_scans;
    decltype(&::jpeg_start_decompress) start_decompress;
    decltype(&::jpeg_read_scanlines) read_scanlines;
    decltype(&::jpeg_resync_to_restart) resync_to_restart;
    decltype(&::jpeg_read_icc_profile) read_icc_profile;
};

struct ColourCalls {
    decltype(&::cmsOpenProfileFromMem) OpenProfileFromMem;
    decltype(&::cmsCreate_sRGBProfile) Create_sRGBProfile;
    decltype(&::cmsCloseProfile) CloseProfile;
    decltype(&::cmsGetDeviceClass) GetDeviceClass;
    decltype(&::cmsGetColorSpace) GetColorSpace;
    decltype(&::cmsCreateTransform) CreateTransform;
    decltype(&::cmsDeleteTransform) DeleteTransform;
    decltype(&::cmsDoTransform) DoTransform;
};

// The codec's calls, the library opened on the first call from any thread.
// Throws core::Error when it cannot be opened (a broken installation).
const JpegCalls& Jpeg();

// Little CMS's calls, the same way.
const ColourCalls& Lcms();

}  // namespace kit
