/*
 * Checks that the JPEG and colour libraries are not loaded at the start, that making a colour
 * target loads the latter, and that a JPEG then decodes properly.
 */
#include <QBuffer>
#include <QImage>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "kit/pictures/codecs.h"
#include "kit/pictures/colourprofile.h"
#include "kit/pictures/jpegreader.h"

namespace {

bool Loaded(const char* library)
{
    // RTLD_NOLOAD gives a handle only if the library is already in the process, so asking does not
    // load it; dlclose gives back the reference taken.
    void* handle = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

// One test, in this order: the first thing the program does with a picture
// is what loads its library.
TEST(CodecLoading, LibrariesAreLoadedByTheFirstPictureThatNeedsThem)
{
    EXPECT_FALSE(Loaded(kit::kJpegLibrary));
    EXPECT_FALSE(Loaded(kit::kLcmsLibrary));

    const kit::ColourTarget srgb;
    EXPECT_TRUE(Loaded(kit::kLcmsLibrary));

    QImage red(16, 8, QImage::Format_RGB32);
    red.fill(0xFFFF0000);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    ASSERT_TRUE(red.save(&buffer, "JPG", 100));
    const QImage shown = kit::JpegReader::Decode(
        {reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())}, {}, srgb);
    ASSERT_EQ(shown.size(), red.size());
    const QColor middle = shown.pixelColor(8, 4);
    // JPEG is lossy, so the red may be off by a few steps.
    EXPECT_GE(middle.red(), 250);
    EXPECT_LE(middle.green(), 5);
    EXPECT_LE(middle.blue(), 5);
}

}  // namespace
