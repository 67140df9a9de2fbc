// Writes the small seed corpus of the picture fuzzers: one file per bitmap
// variant, a few icons and JPEGs, all built here byte by byte or by libjpeg,
// with Exif blocks and colour profiles (made by Little CMS) among them.
//   make_fuzz_seeds DIR   -> DIR/bmp, DIR/ico, DIR/jpeg
#include <QDir>
#include <cstdio>

#include "picture_fixtures.h"
#include "profile_fixtures.h"

using namespace fixtures;

namespace {

// Creates the folder on demand, so main can write its three folders in whatever order it likes.
void Save(const QString& dir, const QString& name, const Bytes& bytes)
{
    QDir().mkpath(dir);
    WriteFile(dir + "/" + name, bytes);
}

// Colours 1 to 3 of the palette are red, green and blue over black, so the small index values in
// the seeds' rows each show as a distinct colour.
Dib Paletted(int bits, int w, int h, std::uint32_t compression, Bytes pixels, bool core = false)
{
    Dib d;
    d.width = w;
    d.height = h;
    d.bits = bits;
    d.compression = compression;
    d.core = core;
    d.palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    d.colorsUsed = core ? 0 : 4;
    // A core header has no field for a colour count, so a reader takes the table to hold 2^bits
    // entries. At 8 bits the four colours are followed by 252 greys; a shorter table would shift
    // where the pixels begin.
    if (core)
        d.palette.resize(std::size_t{1} << bits, 0x808080);
    d.pixels = std::move(pixels);
    return d;
}

// Builds an unpaletted image. Giving masks switches the compression to 3 (bit fields); without
// them it stays 0. A negative height means the rows are stored top-down.
Dib Direct(int bits, int w, int h, std::vector<std::uint32_t> masks = {})
{
    Dib d;
    d.width = w;
    d.height = h;
    d.bits = bits;
    d.masks = std::move(masks);
    d.compression = d.masks.empty() ? 0 : 3;
    // Rows are padded to whole 32-bit words: 3 pixels of 24 bits are 72 bits, which takes 3 words,
    // so 12 bytes.
    const int stride = ((w * bits + 31) / 32) * 4;
    // The sign of the height only gives the row order, so -2 still fills two rows. Since 37 is
    // odd, the byte pattern runs through all 256 values before it repeats.
    for (int i = 0; i < stride * std::abs(h); ++i)
        d.pixels.push_back(static_cast<std::uint8_t>(i * 37));
    return d;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds DIR\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QString bmp = root + "/bmp", ico = root + "/ico", jpeg = root + "/jpeg";

    Save(bmp, "1bit.bmp", Bmp(Paletted(1, 9, 3, 0, Rows({{0xA5, 0x80}, {0x5A, 0}, {0xFF, 0x80}}))));
    Save(bmp, "4bit.bmp", Bmp(Paletted(4, 5, 2, 0, Rows({{0x12, 0x30, 0x10}, {0x33, 0x21, 0x00}}))));
    Save(bmp, "8bit.bmp", Bmp(Paletted(8, 3, 2, 0, Rows({{1, 2, 3}, {3, 2, 1}}))));
    // Covers each kind of RLE8 code: a run of two 1s, a delta one pixel right, a single 3, end of
    // line, three literal pixels 2, 3, 1 with a padding byte, and end of bitmap. The third row
    // gets no data.
    Save(bmp, "rle8.bmp", Bmp(Paletted(8, 4, 3, 1, {2, 1, 0, 2, 1, 0, 1, 3, 0, 0, 0, 3, 2, 3, 1, 0, 0, 1})));
    // The run 4, 0x12 alternates its nibbles to 1, 2, 1, 2. The literal 3, 1, 2 fills two bytes,
    // already an even count, so no padding follows.
    Save(bmp, "rle4.bmp", Bmp(Paletted(4, 4, 2, 2, {4, 0x12, 0, 0, 0, 3, 0x31, 0x20, 0, 1})));
    Save(bmp, "core8.bmp", Bmp(Paletted(8, 2, 2, 0, Rows({{1, 2}, {3, 0}}), true)));
    Save(bmp, "16bit.bmp", Bmp(Direct(16, 3, 2)));
    Save(bmp, "16bit565.bmp", Bmp(Direct(16, 3, 2, {0xF800, 0x07E0, 0x001F})));
    Save(bmp, "24bit.bmp", Bmp(Direct(24, 3, 2)));
    Save(bmp, "24bittopdown.bmp", Bmp(Direct(24, 2, -2)));
    Save(bmp, "32bit.bmp", Bmp(Direct(32, 2, 2)));
    Save(bmp, "32bitfields.bmp", Bmp(Direct(32, 2, 2, {0xFF, 0xFF00, 0xFF0000})));
    // Twelve bytes of codes for 67 million claimed pixels: a jump of 200 by 200, then two short
    // runs.
    Save(bmp, "rle8claiming.bmp", Bmp(Paletted(8, 8192, 8192, 1, {0, 2, 200, 200, 3, 1, 0, 0, 4, 2, 0, 1})));
    Save(bmp, "large24.bmp", Bmp(Direct(24, 1200, 3)));
    Save(bmp, "rle8runs.bmp", RunFloodBmp(8, 1153, 2 << 10));
    Save(bmp, "rle4runs.bmp", RunFloodBmp(4, 1153, 2 << 10));
    Save(bmp, "1bitwide.bmp", Bmp(Direct(1, 12000, 4)));
    Save(bmp, "v5profile.bmp", V5Bmp(Direct(24, 3, 2), kProfileEmbedded, SwappingProfile()));
    Save(bmp, "v5profile8bit.bmp", V5Bmp(Paletted(8, 3, 2, 0, Rows({{1, 2, 3}, {3, 2, 1}})), kProfileEmbedded, SrgbProfile()));
    Save(bmp, "v5linked.bmp", V5Bmp(Direct(24, 3, 2), kProfileLinked, {'a', '.', 'i', 'c', 'c', 0}));

    Save(ico, "dib32.ico", Ico({SolidIconImage(16, 32, 0xFF0000)}));
    Save(ico, "dib4.ico", Ico({SolidIconImage(8, 4, 0x00FF00)}));
    Save(ico, "several.ico", Ico({SolidIconImage(8, 4, 0xFF0000), SolidIconImage(16, 32, 0x0000FF),
                                  PngIconImage(4, 0xFF00FF00)}));
    Save(ico, "png.ico", Ico({PngIconImage(8, 0x80FF0000)}));
    Save(ico, "standard.ico", Bytes{0, 0, 0, 0, 0, 0});
    QImage mono(700, 300, QImage::Format_Mono);
    mono.fill(1);
    // An icon directory keeps each side in one byte, which cannot state 700 x 300; only the PNG
    // itself carries that size.
    Save(ico, "largepng.ico", Ico({{0, 0, 32, Png(mono)}}));

    // Three components a pixel, for the colour recipes. The products wrap at a byte, so the ramps
    // start again every 16 pixels.
    auto pattern = [](int x, int y) {
        return std::vector<std::uint8_t>{static_cast<std::uint8_t>(x * 16), static_cast<std::uint8_t>(y * 16),
                                         static_cast<std::uint8_t>(x ^ y)};
    };
    JpegRecipe recipe;
    recipe.pixel = pattern;
    Save(jpeg, "baseline.jpg", Jpeg(recipe));
    recipe.progressive = true;
    Save(jpeg, "progressive.jpg", Jpeg(recipe));
    Save(jpeg, "progressiveclaiming.jpg", WithClaimedSize(Jpeg(recipe), 16384, 8192));
    // The recipe is reused from here on, so each change carries over to the later files until it
    // is set back.
    recipe.progressive = false;
    recipe.width = recipe.height = 64;
    Bytes cut = Jpeg(recipe);
    // Dropping the last third also drops the end-of-image marker, so the data simply stops.
    cut.resize(cut.size() * 2 / 3);
    Save(jpeg, "cut.jpg", cut);
    Save(jpeg, "baselineclaiming.jpg", WithClaimedSize(Jpeg(recipe), 9000, 9000));
    JpegRecipe grey;
    grey.space = JCS_GRAYSCALE;
    grey.pixel = [](int x, int y) { return std::vector<std::uint8_t>{static_cast<std::uint8_t>(x * y)}; };
    Save(jpeg, "grey.jpg", Jpeg(grey));
    grey.progressive = true;
    Save(jpeg, "greyprogressiveclaiming.jpg", WithClaimedSize(Jpeg(grey), 16384, 8192));
    grey.progressive = false;
    grey.arithmetic = true;
    grey.restartInterval = 2;
    // Kept in a variable because it is used twice: whole under a larger claimed size, then cut to
    // a third. The cut has to come second.
    Bytes arithmetic = Jpeg(grey);
    Save(jpeg, "arithmeticclaiming.jpg", WithClaimedSize(arithmetic, 16384, 8192));
    arithmetic.resize(arithmetic.size() / 3);
    Save(jpeg, "arithmeticcut.jpg", arithmetic);
    // Set back because the grey recipe is used once more below, with a colour profile.
    grey.arithmetic = false;
    grey.restartInterval = 0;
    JpegRecipe cmyk;
    cmyk.space = JCS_CMYK;
    cmyk.width = cmyk.height = 8;
    cmyk.pixel = [](int x, int y) {
        // Four components for CMYK. At 8 x 8 the ramps reach 7 * 30 = 210 and do not wrap.
        return std::vector<std::uint8_t>{static_cast<std::uint8_t>(x * 30), 0, static_cast<std::uint8_t>(y * 30), 200};
    };
    Save(jpeg, "cmyk.jpg", Jpeg(cmyk));
    // One, three and four components, each with and without the extra argument; 65500 is the
    // largest side libjpeg accepts.
    for (int components : {1, 3, 4}) {
        const std::string n = std::to_string(components);
        Save(jpeg, QString::fromStdString("restartend" + n + ".jpg"), RestartEndedJpeg(65500, 65500, components));
        Save(jpeg, QString::fromStdString("restartendinterval" + n + ".jpg"), RestartEndedJpeg(65500, 65500, components, 1));
    }
    Save(jpeg, "scanheaderflood.jpg", ScanHeaderFlood(3, 8 << 10));
    Save(jpeg, "scanheaderflood10.jpg", ScanHeaderFlood(10, 8 << 10));
    Save(jpeg, "arithmeticbusy.jpg", BusyArithmeticJpeg(32, 32, 1));
    Save(jpeg, "arithmeticbusyclaiming.jpg", WithClaimedSize(BusyArithmeticJpeg(32, 32, 3), 4096, 4096));
    // A photo with a restart marker after each row of blocks, damaged by FF 02.
    JpegRecipe restarts;
    restarts.width = 96;
    restarts.height = 64;
    // The interval counts coded units, 16 pixels wide here: 96 / 16 = 6 to a row.
    restarts.restartInterval = 6;
    restarts.pixel = pattern;
    Bytes damaged = Jpeg(restarts);
    // In coded data, FF followed by a byte other than zero reads as a marker, so this pair
    // interrupts the scan halfway through the file.
    damaged[damaged.size() / 2] = 0xFF;
    damaged[damaged.size() / 2 + 1] = 0x02;
    Save(jpeg, "restartsdamaged.jpg", damaged);
    cmyk.icc = BlackOnlyCmykProfile();
    Save(jpeg, "cmykprofile.jpg", Jpeg(cmyk));
    grey.icc = LinearGreyProfile();
    Save(jpeg, "greyprofile.jpg", Jpeg(grey));
    recipe.width = recipe.height = 16;
    recipe.icc = SwappingProfile();
    // Exif travels in the APP1 segment. Orientations 6 here and 5 below both exchange width and
    // height when applied.
    recipe.markers = {{JPEG_APP0 + 1, ExifOrientationBlock(6, true)}};
    Save(jpeg, "exifprofile.jpg", Jpeg(recipe));
    // Emptied so that the next file has Exif alone, and so that the last one, built from the same
    // recipe, carries just the profile added to it there.
    recipe.icc = {};
    recipe.markers = {{JPEG_APP0 + 1, ExifOrientationBlock(5, false)}};
    Save(jpeg, "exif.jpg", Jpeg(recipe));
    // A profile in several chunks, as large profiles come.
    Save(jpeg, "profilechunks.jpg", WithIccProfile(Jpeg(recipe), GrownProfile(SwappingProfile(), 140000)));
    return 0;
}
