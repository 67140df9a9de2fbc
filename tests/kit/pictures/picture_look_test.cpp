// How pictures are meant to be seen beyond their pixels: a JPEG photo's Exif
// orientation and the colour profiles that JPEG and bitmap files embed.
#include <QTemporaryDir>
#include <QTransform>
#include <gtest/gtest.h>

#include <jpeglib.h>

#include "kit/pictures/bmpreader.h"
#include "kit/pictures/colourprofile.h"
#include "kit/pictures/exif.h"
#include "kit/pictures/jpegreader.h"
#include "kit/pictures/orientation.h"
#include "kit/pictures/picturereaders.h"
#include "picture_fixtures.h"
#include "profile_fixtures.h"

namespace {

using namespace fixtures;
using kit::Graphic;

const QSize kArea(577, 266);

QImage Pixels(Graphic g, QSize area = {})
{
    const auto failure = g.Decode(area);
    EXPECT_FALSE(failure) << *failure;
    return g.image();
}

// The largest difference of one channel between two pictures of one size.
int MaxDifference(const QImage& a, const QImage& b)
{
    EXPECT_EQ(a.size(), b.size());
    int worst = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

bool Near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The picture the camera saw turned by hand as each orientation says it
// was stored, with Qt's own turns and mirrors: what the viewer must show.
QImage TurnedByHand(const QImage& stored, int orientation)
{
    const QImage quarter = stored.transformed(QTransform().rotate(90));  // clockwise on screen
    const QImage threeQuarters = stored.transformed(QTransform().rotate(270));
    switch (orientation) {
    case 2: return stored.mirrored(true, false);
    case 3: return stored.mirrored(true, true);
    case 4: return stored.mirrored(false, true);
    case 5: return quarter.mirrored(true, false);
    case 6: return quarter;
    case 7: return quarter.mirrored(false, true);
    case 8: return threeQuarters;
    default: return stored;
    }
}

JpegRecipe FromImage(const QImage& image)
{
    JpegRecipe recipe;
    recipe.width = image.width();
    recipe.height = image.height();
    recipe.pixel = [image](int x, int y) {
        const QRgb c = image.pixel(x, y);
        return std::vector<std::uint8_t>{static_cast<std::uint8_t>(qRed(c)), static_cast<std::uint8_t>(qGreen(c)),
                                         static_cast<std::uint8_t>(qBlue(c))};
    };
    return recipe;
}

// A 96 x 64 picture whose corners differ: quadrants of red, green, blue and
// white, and a black square inside the red one, off its diagonal.
QImage Corners()
{
    QImage image(96, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 96; ++x)
            image.setPixel(x, y, Quadrant(x, y, 96, 64));
    for (int y = 16; y < 32; ++y)
        for (int x = 16; x < 32; ++x)
            image.setPixel(x, y, qRgb(0, 0, 0));
    return image;
}

// The pixels of `shown` that lie in a flat stretch of `expected` (away from
// the soft edges the codec makes) and differ from it by more than the
// codec's loss.
int Misplaced(const QImage& shown, const QImage& expected)
{
    int wrong = 0;
    for (int y = 3; y + 3 < expected.height(); ++y)
        for (int x = 3; x + 3 < expected.width(); ++x) {
            bool flat = true;
            for (int dy = -3; dy <= 3 && flat; ++dy)
                for (int dx = -3; dx <= 3 && flat; ++dx)
                    flat = expected.pixel(x + dx, y + dy) == expected.pixel(x, y);
            wrong += flat && !Near(shown.pixel(x, y), expected.pixel(x, y), 24);
        }
    return wrong;
}

// ---- Orientation

TEST(Orientation, EachValueTurnsAndMirrorsAsQtDoesByHand)
{
    // Six pixels, all different, so every misplaced one shows.
    QImage stored(3, 2, QImage::Format_RGB32);
    for (int i = 0; i < 6; ++i)
        stored.setPixel(i % 3, i / 3, qRgb(40 * i, 255 - 40 * i, 7 * i));
    for (int o = 0; o <= 9; ++o) {
        SCOPED_TRACE(o);
        EXPECT_EQ(kit::Oriented(stored, o), TurnedByHand(stored, o).convertToFormat(QImage::Format_RGB32));
        EXPECT_EQ(kit::StoredArea({577, 266}, o), o >= 5 && o <= 8 ? QSize(266, 577) : QSize(577, 266));
    }
}

TEST(ExifOrientation, ReadFromEitherByteOrderAndOneWhenDamaged)
{
    Bytes cut = ExifOrientationBlock(6);
    cut.resize(cut.size() - 20);  // ends inside the orientation's entry
    Bytes wrongType = ExifOrientationBlock(6);
    wrongType[6 + 8 + 2 + 2 * 12 + 2] = 4;  // the orientation as a long
    Bytes badOrder = ExifOrientationBlock(6);
    badOrder[6] = 'X';
    Bytes farDirectory = ExifOrientationBlock(6);
    farDirectory[6 + 4] = 0xF0;  // the first directory's offset, past the end
    farDirectory[6 + 7] = 0x7F;
    const struct {
        const char* name;
        Bytes block;
        int orientation;
    } cases[] = {
        {"little-endian", ExifOrientationBlock(6, false), 6},
        {"big-endian", ExifOrientationBlock(8, true), 8},
        {"alone in its directory", Exif(true, {{0x0112, 3}}), 3},
        {"no orientation tag", Exif(false, {{0x010F, 6}}), 1},
        {"0 is out of range", ExifOrientationBlock(0), 1},
        {"9 is out of range", ExifOrientationBlock(9), 1},
        {"cut off in the entry", cut, 1},
        {"a long instead of a short", wrongType, 1},
        {"no byte order", badOrder, 1},
        {"a directory past the end", farDirectory, 1},
        {"no Exif signature", Bytes{'E', 'x', 'i', 'f'}, 1},
        {"empty", {}, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kit::ExifOrientation(c.block), c.orientation) << c.name;
}

TEST(JpegReader, ExifOrientationShowsThePhotoUpright)
{
    const QImage stored = Corners();
    for (int o = 1; o <= 8; ++o) {
        SCOPED_TRACE(o);
        JpegRecipe recipe = FromImage(stored);
        recipe.markers = {{JPEG_APP0 + 1, ExifOrientationBlock(static_cast<unsigned>(o), o % 2 == 0)}};
        const QImage shown = Pixels(kit::JpegReader().Read(Jpeg(recipe)));
        const QImage expected = TurnedByHand(stored, o);
        ASSERT_EQ(shown.size(), expected.size());
        EXPECT_EQ(Misplaced(shown, expected), 0);
    }
}

TEST(JpegReader, TurnedPhotoIsReducedForTheAreaTurnedToo)
{
    // A 2000 x 1000 photo stored on its side shows as 1000 x 2000: the codec
    // scales it to 5/8 and the boxes are 4 x 1, so that upright it still
    // covers the area's 577 pixels across and 266 down.
    Bytes jpeg = SolidJpeg(2000, 1000, 30, 90, 200);
    JpegRecipe recipe;
    recipe.width = 2000;
    recipe.height = 1000;
    recipe.pixel = [](int, int) { return std::vector<std::uint8_t>{30, 90, 200}; };
    recipe.markers = {{JPEG_APP0 + 1, ExifOrientationBlock(6)}};
    const QImage image = Pixels(kit::JpegReader().Read(Jpeg(recipe)), kArea);
    EXPECT_EQ(image.size(), QSize(625, 313));
    EXPECT_EQ(Pixels(kit::JpegReader().Read(jpeg), kArea).size(), QSize(750, 375));
}

TEST(JpegReader, DamagedExifNeverFailsTheLoad)
{
    Bytes cut = ExifOrientationBlock(6);
    cut.resize(20);
    const Bytes garbage(300, 0xFF);
    for (const Bytes& block : {cut, garbage, Bytes{'E', 'x', 'i', 'f', 0, 0}}) {
        JpegRecipe recipe = FromImage(Corners());
        recipe.markers = {{JPEG_APP0 + 1, block}};
        const QImage shown = Pixels(kit::JpegReader().Read(Jpeg(recipe)));
        EXPECT_EQ(Misplaced(shown, Corners()), 0);
    }
}

// ---- Colour profiles

// The colours of a picture, and the same picture stored with red and green
// swapped, which the swapping profile puts right.
QRgb Swapped(QRgb c) { return qRgb(qGreen(c), qRed(c), qBlue(c)); }

QImage Colours(int width, int height)
{
    static const QRgb colours[] = {qRgb(200, 60, 30), qRgb(20, 180, 90), qRgb(240, 240, 40), qRgb(90, 90, 90)};
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, colours[(x >= width / 2 ? 1 : 0) + (y >= height / 2 ? 2 : 0)]);
    return image;
}

QImage SwappedImage(const QImage& image)
{
    QImage out = image;
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            out.setPixel(x, y, Swapped(image.pixel(x, y)));
    return out;
}

// A 24-bit bitmap of `image`.
Dib DibOf(const QImage& image)
{
    Dib d;
    d.width = image.width();
    d.height = image.height();
    const int stride = ((d.width * 3 + 3) / 4) * 4;
    d.pixels.assign(static_cast<std::size_t>(stride * d.height), 0);
    for (int stored = 0; stored < d.height; ++stored)
        for (int x = 0; x < d.width; ++x) {
            const QRgb c = image.pixel(x, d.height - 1 - stored);
            std::uint8_t* p = &d.pixels[static_cast<std::size_t>(stored * stride + 3 * x)];
            p[0] = static_cast<std::uint8_t>(qBlue(c));
            p[1] = static_cast<std::uint8_t>(qGreen(c));
            p[2] = static_cast<std::uint8_t>(qRed(c));
        }
    return d;
}

TEST(ColourProfile, SwappedPictureShowsInItsTrueColoursThroughItsProfile)
{
    const QImage truth = Colours(64, 32);
    const QImage stored = SwappedImage(truth);
    const Bytes swapping = SwappingProfile();

    JpegRecipe jpeg = FromImage(stored);
    jpeg.icc = swapping;
    JpegRecipe progressive = jpeg;
    progressive.progressive = true;
    QTemporaryDir dir;
    // A bitmap larger than its headers' first few KiB is read from disk in bands.
    const QImage largeTruth = Colours(900, 400);
    const Bytes large = V5Bmp(DibOf(SwappedImage(largeTruth)), kProfileEmbedded, swapping);
    WriteFile(dir.filePath("large.bmp"), large);

    const struct {
        const char* name;
        Graphic graphic;
        QImage truth;
        int tolerance;  // the codec's own loss on top of the transform's rounding
    } cases[] = {
        {"JPEG", kit::JpegReader().Read(Jpeg(jpeg)), truth, 8},
        {"progressive JPEG", kit::JpegReader().Read(Jpeg(progressive)), truth, 8},
        {"version-5 bitmap", kit::BmpReader().Read(V5Bmp(DibOf(stored), kProfileEmbedded, swapping)), truth, 2},
        {"version-5 bitmap from disk, reduced", kit::BmpReader({450, 200}).Load(dir.filePath("large.bmp")),
         largeTruth.scaled(450, 200), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage shown = Pixels(c.graphic, {450, 200});
        ASSERT_EQ(shown.size(), c.truth.size());
        for (const auto& [fx, fy] : {std::pair{0.2, 0.2}, {0.8, 0.2}, {0.2, 0.8}, {0.8, 0.8}}) {
            const int x = static_cast<int>(fx * shown.width()), y = static_cast<int>(fy * shown.height());
            EXPECT_TRUE(Near(shown.pixel(x, y), c.truth.pixel(x, y), c.tolerance))
                << x << "," << y << ": " << std::hex << shown.pixel(x, y) << " for " << c.truth.pixel(x, y);
        }
    }
}

TEST(ColourProfile, SrgbProfileChangesNothingButRounding)
{
    // Every level of each channel, and mixtures.
    QImage image(256, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 256; ++x)
            image.setPixel(x, y, qRgb((y & 1) ? x : 255 - x, (y & 2) ? x : 0, (y & 4) ? x : 128));
    const QImage plain = Pixels(kit::BmpReader().Read(Bmp(DibOf(image))));
    const QImage tagged = Pixels(kit::BmpReader().Read(V5Bmp(DibOf(image), kProfileEmbedded, SrgbProfile())));
    EXPECT_LE(MaxDifference(plain, tagged), 1);
    JpegRecipe recipe = FromImage(image);
    const QImage plainJpeg = Pixels(kit::JpegReader().Read(Jpeg(recipe)));
    recipe.icc = SrgbProfile();
    EXPECT_LE(MaxDifference(plainJpeg, Pixels(kit::JpegReader().Read(Jpeg(recipe)))), 1);
}

TEST(ColourProfile, GreyAndCmykPhotosGoThroughTheirProfilesToo)
{
    JpegRecipe grey;
    grey.space = JCS_GRAYSCALE;
    grey.pixel = [](int, int) { return std::vector<std::uint8_t>{128}; };
    grey.icc = LinearGreyProfile();
    JpegRecipe adobeCmyk;  // Adobe's inverted CMYK: (255, 0, 0, 255) is red without the profile
    adobeCmyk.space = JCS_CMYK;
    adobeCmyk.pixel = [](int, int) { return std::vector<std::uint8_t>{255, 0, 0, 255}; };
    adobeCmyk.icc = BlackOnlyCmykProfile();
    JpegRecipe inked = adobeCmyk;  // all the black ink there is
    inked.pixel = [](int, int) { return std::vector<std::uint8_t>{255, 255, 255, 0}; };
    JpegRecipe rgbProfileOnCmyk = adobeCmyk;  // a profile of another colour space is ignored
    rgbProfileOnCmyk.icc = SwappingProfile();
    const struct {
        const char* name;
        JpegRecipe recipe;
        QRgb color;
    } cases[] = {
        {"linear grey", grey, qRgb(188, 188, 188)},
        {"CMYK without black ink", adobeCmyk, qRgb(255, 255, 255)},
        {"CMYK of black ink", inked, qRgb(0, 0, 0)},
        {"CMYK with an RGB profile", rgbProfileOnCmyk, qRgb(255, 0, 0)},
    };
    for (const auto& c : cases) {
        const QImage image = Pixels(kit::JpegReader().Read(Jpeg(c.recipe)));
        EXPECT_TRUE(Near(image.pixel(8, 8), c.color, 6)) << c.name << ": " << std::hex << image.pixel(8, 8);
    }
}

TEST(ColourProfile, MalformedHugeAndLinkedProfilesAreIgnored)
{
    const QImage truth = Colours(16, 16);
    const QImage stored = SwappedImage(truth);
    QTemporaryDir dir;
    // A linked bitmap names a file holding the very profile that would swap
    // its colours back: it is never opened.
    const QString linked = dir.filePath("swapping.icc");
    WriteFile(linked, SwappingProfile());
    QByteArray name = linked.toLocal8Bit();
    name.append('\0');
    const Bytes linkedName(name.begin(), name.end());
    Bytes malformed = SwappingProfile();
    std::fill(malformed.begin() + 128, malformed.end(), 0xEE);  // the tags' table and tags
    Bytes notAProfile(2000, 0x41);
    const Bytes tooLarge = GrownProfile(SwappingProfile(), kit::kMaxColourProfileBytes + 1);
    const Bytes swapping = SwappingProfile();

    const struct {
        const char* name;
        Bytes file;
    } bitmaps[] = {
        {"linked", V5Bmp(DibOf(stored), kProfileLinked, linkedName)},
        {"malformed", V5Bmp(DibOf(stored), kProfileEmbedded, malformed)},
        {"not a profile", V5Bmp(DibOf(stored), kProfileEmbedded, notAProfile)},
        {"larger than any profile", V5Bmp(DibOf(stored), kProfileEmbedded, tooLarge)},
        {"past the file's end", V5Bmp(DibOf(stored), kProfileEmbedded, swapping, 0x7FFFFFF0)},
        {"sRGB colour space, no profile", V5Bmp(DibOf(stored), 0x73524742, swapping)},
    };
    for (const auto& b : bitmaps) {
        SCOPED_TRACE(b.name);
        EXPECT_EQ(Pixels(kit::BmpReader().Read(b.file)), stored);
    }

    JpegRecipe recipe = FromImage(stored);
    const QImage plain = Pixels(kit::JpegReader().Read(Jpeg(recipe)));
    Bytes brokenChunks;  // an APP2 chunk numbered 2 of 1
    const char tag[] = "ICC_PROFILE";
    brokenChunks.assign(tag, tag + sizeof tag);
    brokenChunks.push_back(2);
    brokenChunks.push_back(1);
    brokenChunks.insert(brokenChunks.end(), swapping.begin(), swapping.end());
    const struct {
        const char* name;
        Bytes icc;
        std::vector<std::pair<int, Bytes>> markers;
    } jpegs[] = {
        {"malformed", malformed, {}},
        {"not a profile", notAProfile, {}},
        {"chunks that do not add up", {}, {{JPEG_APP0 + 2, brokenChunks}}},
    };
    for (const auto& j : jpegs) {
        SCOPED_TRACE(j.name);
        JpegRecipe r = recipe;
        r.icc = j.icc;
        r.markers = j.markers;
        EXPECT_EQ(Pixels(kit::JpegReader().Read(Jpeg(r))), plain);
    }
}

TEST(ColourProfile, HugeProfileInAllTheChunksAJpegHoldsIsApplied)
{
    // 255 chunks, the most a JPEG file numbers: a valid profile grown to 16 MB.
    JpegRecipe recipe = FromImage(SwappedImage(Colours(16, 16)));
    recipe.icc = GrownProfile(SwappingProfile(), kit::kMaxColourProfileBytes);
    const Bytes jpeg = Jpeg(recipe);
    ASSERT_GT(jpeg.size(), kit::kMaxColourProfileBytes);
    const QImage shown = Pixels(kit::JpegReader().Read(jpeg));
    EXPECT_TRUE(Near(shown.pixel(3, 3), qRgb(200, 60, 30), 8)) << std::hex << shown.pixel(3, 3);
}

TEST(ColourProfile, ScreensProfileIsWhatProfiledPicturesAreConvertedTo)
{
    // Through a screen whose red and green are swapped, a picture tagged
    // sRGB shows them swapped, so that the screen shows them right; an
    // untagged picture shows as stored.
    const QImage truth = Colours(16, 16);
    const Bytes bmp = Bmp(DibOf(truth));
    const Bytes tagged = V5Bmp(DibOf(truth), kProfileEmbedded, SrgbProfile());
    const kit::PictureReaders screen({16, 16}, 32, SwappingProfile());
    const kit::PictureReader* reader = screen.For("x.bmp");
    EXPECT_EQ(Pixels(reader->Read(bmp)), truth);
    EXPECT_LE(MaxDifference(Pixels(reader->Read(tagged)), SwappedImage(truth)), 2);

    EXPECT_TRUE(kit::ColourTarget(SwappingProfile()).screens());
    EXPECT_FALSE(kit::ColourTarget(Bytes(500, 7)).screens());
    EXPECT_FALSE(kit::ColourTarget(LinearGreyProfile()).screens());  // no screen of colours
    EXPECT_FALSE(kit::ColourTarget().screens());
}

}  // namespace
