/*
 * Opens the JPEG and Little CMS libraries at run time and keeps their functions in two tables.
 * Jpeg() and Lcms() build their table on first use: Open loads the library, then Bind looks up the
 * functions by name. A table is handed out once all its entries are found, so callers needn't test
 * them for null.
 */
#include "kit/pictures/codecs.h"

#include <dlfcn.h>
#include <string>

#include "core/errors.h"

namespace kit {
namespace {

// The library stays loaded for the rest of the program: calls into it may
// be running on any thread.
void* Open(const char* soname)
{
    // RTLD_NOW resolves the library's undefined functions here, so one that is missing fails now
    // and not in the middle of a picture.
    void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        // dlerror may return null, which a std::string can't be built from.
        throw core::Error(std::string(soname) + " could not be loaded: " + (why ? why : "unknown"));
    }
    return library;
}

template <typename Call>
void Bind(void* library, const char* name, Call& call)
{
    // Call is deduced from the table's member, so the pointer gets the type declared there.
    call = reinterpret_cast<Call>(dlsym(library, name));
    if (!call)
        throw core::Error(std::string("the call ") + name + " is missing from its library");
}

JpegCalls LoadJpeg()
{
    void* lib = Open(kJpegLibrary);
    JpegCalls c{};
    Bind(lib, "jpeg_std_error", c.std_error);
    Bind(lib, "jpeg_CreateDecompress", c.CreateDecompress);
    Bind(lib, "jpeg_destroy_decompress", c.destroy_decompress);
    Bind(lib, "jpeg_mem_src", c.mem_src);
    Bind(lib, "jpeg_save_markers", c.save_markers);
    Bind(lib, "jpeg_read_header", c.read_header);
    Bind(lib, "jpeg_has_multiple_scans", c.has_multiple_scans);
    Bind(lib, "jpeg_start_decompress", c.start_decompress);
    Bind(lib, "jpeg_read_scanlines", c.read_scanlines);
    Bind(lib, "jpeg_resync_to_restart", c.resync_to_restart);
    Bind(lib, "jpeg_read_icc_profile", c.read_icc_profile);
    return c;
}

ColourCalls LoadLcms()
{
    void* lib = Open(kLcmsLibrary);
    ColourCalls c{};
    Bind(lib, "cmsOpenProfileFromMem", c.OpenProfileFromMem);
    Bind(lib, "cmsCreate_sRGBProfile", c.Create_sRGBProfile);
    Bind(lib, "cmsCloseProfile", c.CloseProfile);
    Bind(lib, "cmsGetDeviceClass", c.GetDeviceClass);
    Bind(lib, "cmsGetColorSpace", c.GetColorSpace);
    Bind(lib, "cmsCreateTransform", c.CreateTransform);
    Bind(lib, "cmsDeleteTransform", c.DeleteTransform);
    Bind(lib, "cmsDoTransform", c.DoTransform);
    return c;
}

}  // namespace

const JpegCalls& Jpeg()
{
    // Initialised once, with other threads waiting. If loading throws, the next call tries again.
    static const JpegCalls calls = LoadJpeg();
    return calls;
}

const ColourCalls& Lcms()
{
    static const ColourCalls calls = LoadLcms();
    return calls;
}

}  // namespace kit
