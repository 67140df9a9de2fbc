#include <gtest/gtest.h>

#include <QDirIterator>
#include <QImage>

#include "kit/window/artwork.h"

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

}  // namespace
