#include <gtest/gtest.h>

#include <QDirIterator>
#include <QImage>

#include "kit/window/artwork.h"
#include "assets/packed_artwork.h"

namespace {

// Every built-in picture reads as Qt's own guess of its format reads it.
TEST(Artwork, EveryPictureReadsAsQtReadsIt)
{
    int pictures = 0;
    for (QDirIterator it(":/art", QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        if (it.fileInfo().isDir())
            continue;
        ++pictures;
        const QImage ours = kit::Artwork(path);
        ASSERT_FALSE(ours.isNull()) << path.toStdString();
        EXPECT_EQ(ours, QImage(path)) << path.toStdString();
    }
    EXPECT_GT(pictures, 10);
}

// Built in as pixels, a picture is the one its PNG file holds, in the same
// format, handed out without a copy; the others are still read from their files.
TEST(Artwork, PackedPicturesAreTheirFiles)
{
    kit::UsePackedArtwork(PackedArtwork());
    ASSERT_FALSE(PackedArtwork().empty());
    for (const kit::PackedPicture& picture : PackedArtwork()) {
        const QString path = QString::fromLatin1(picture.path);
        const QImage ours = kit::Artwork(path);
        const QImage file(path);
        ASSERT_FALSE(file.isNull()) << picture.path;
        EXPECT_EQ(ours.format(), file.format()) << picture.path;
        EXPECT_EQ(ours, file) << picture.path;
        EXPECT_EQ(ours.constBits(), picture.bits) << picture.path;
    }
    const QString unpacked(":/art/hicolor/48x48/apps/tessaro.png");
    EXPECT_EQ(kit::Artwork(unpacked), QImage(unpacked));
    kit::UsePackedArtwork({});
}

}  // namespace
