#include <QDir>
#include <QImageReader>
#include <QTemporaryDir>
#include <memory>
#include <tuple>
#include <gtest/gtest.h>

#include <jerror.h>
#include <jpeglib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "core/errors.h"
#include "kit/pictures/bmpreader.h"
#include "kit/pictures/icoreader.h"
#include "kit/pictures/jpegreader.h"
#include "kit/pictures/reducer.h"
#include "picture_fixtures.h"

namespace {

using namespace fixtures;
using kit::Graphic;

// The reader's failure for these bytes, or "" when they load.
// The viewer's picture area, for which the readers decode.
const QSize kArea(577, 266);

std::string LoadFailure(const kit::PictureReader& reader, const Bytes& bytes)
{
    try {
        reader.Read(bytes);
        return "";
    } catch (const core::Error& e) {
        return e.what();
    }
}

QImage Pixels(Graphic g, QSize area = {})
{
    const auto failure = g.Decode(area);
    EXPECT_FALSE(failure) << *failure;
    return g.image();
}

std::string JpegError(int code) { return "JPEG error #" + std::to_string(code); }

QImage CodecPixels(const Bytes& jpeg, int scale);

constexpr QRgb K = 0xFF000000, W = 0xFFFFFFFF, R = 0xFFFF0000, G = 0xFF00FF00, B = 0xFF0000FF;

// ---- Bitmaps

Dib Bits24(int width, int height)
{
    Dib d;
    d.width = width;
    d.height = height;
    d.pixels = Bytes(static_cast<std::size_t>(((width * 3 + 3) / 4) * 4 * std::abs(height)), 0x80);
    return d;
}

TEST(BmpReader, FailuresCarryTheProgramsMessages)
{
    const std::string cut = "Stream read error", invalid = "Bitmap image is not valid";
    auto with = [](std::function<void(Dib&)> change) {
        Dib d = Bits24(2, 2);
        change(d);
        return Bmp(d);
    };
    Bytes notBm = Bmp(Bits24(2, 2));
    notBm[1] = 'X';
    Bytes headerCut = Bmp(Bits24(2, 2));
    headerCut.resize(14 + 20);
    Bytes pixelsCut = Bmp(Bits24(2, 2));
    pixelsCut.resize(pixelsCut.size() - 2);
    Dib full8 = Bits24(2, 2);
    full8.bits = 8;
    full8.palette.assign(256, 0x123456);
    Bytes paletteCut = Bmp(full8);
    paletteCut.resize(14 + 40 + 40);
    Dib rle = Bits24(4, 2);
    rle.bits = 8;
    rle.compression = 1;
    rle.pixels = {4, 1, 0, 0, 4, 1};  // the second row's run and the end are missing
    Bytes badHeaderSize = Bmp(Bits24(2, 2));
    badHeaderSize[14] = 41;
    // Run-length headers that claim far more than their few bytes hold.
    auto rleClaiming = [](int width, int height, Bytes runs) {
        Dib d;
        d.width = width;
        d.height = height;
        d.bits = 8;
        d.compression = 1;
        d.pixels = std::move(runs);
        return Bmp(d);
    };

    const struct {
        const char* name;
        Bytes bytes;
        std::string message;
    } cases[] = {
        {"13 bytes", Bytes{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, cut},
        {"not starting with BM", notBm, invalid},
        {"a text file", Bytes{'j', 'u', 's', 't', ' ', 's', 'o', 'm', 'e', ' ', 't', 'e', 'x', 't', '\n'}, invalid},
        {"info header cut off", headerCut, cut},
        {"unknown header size", badHeaderSize, invalid},
        {"zero width", with([](Dib& d) { d.width = 0; }), invalid},
        {"zero height", with([](Dib& d) { d.height = 0; }), invalid},
        {"3 bits a pixel", with([](Dib& d) { d.bits = 3; }), invalid},
        {"embedded JPEG", with([](Dib& d) { d.compression = 4; }), invalid},
        {"RLE8 at 24 bits", with([](Dib& d) { d.compression = 1; }), invalid},
        // Any width and height are valid; a file must hold the rows it claims.
        {"a gigapixel of 12 bytes", with([](Dib& d) { d.width = d.height = 40000; }), cut},
        {"the largest size at 32 bits", with([](Dib& d) { d.width = d.height = INT32_MAX; d.bits = 32; }), cut},
        {"pixels cut off", pixelsCut, cut},
        {"colour table cut off", paletteCut, cut},
        {"runs cut off", Bmp(rle), cut},
        // Runs that end the bitmap at once leave it black: valid, and cheap
        // however large, as only the area's boxes are made.
        {"RLE8 claiming 16384 x 16384", rleClaiming(16384, 16384, {0, 1}), ""},
        {"RLE8 claiming 1 x 268435456", rleClaiming(1, 268435456, {0, 1}), ""},
        {"RLE8 claiming 8192 x 8192, runs ending at once", rleClaiming(8192, 8192, {0, 0, 0}), cut},
        {"RLE8 claiming 2147483647 x 2147483647", rleClaiming(INT32_MAX, INT32_MAX, {0, 1}), ""},
        {"a valid one", Bmp(Bits24(2, 2)), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoadFailure(kit::BmpReader(kArea), c.bytes), c.message) << c.name;
}

TEST(BmpReader, EmptyFileIsAnEmptyPicture)
{
    const Graphic g = kit::BmpReader().Read({});
    EXPECT_EQ(g.state(), Graphic::State::Empty);
}

TEST(BmpReader, PictureLargerThanTheAreaIsAveragedDownToCoverIt)
{
    Dib checker;  // black and white, diagonally
    checker.width = checker.height = 2;
    checker.pixels = Rows({{0, 0, 0, 255, 255, 255}, {255, 255, 255, 0, 0, 0}});
    Dib rle8;  // the RLE8 picture below: bottom row R R K B, top row G B R K
    rle8.width = 4;
    rle8.height = 2;
    rle8.bits = 8;
    rle8.compression = 1;
    rle8.palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    rle8.pixels = {2, 1, 0, 2, 1, 0, 1, 3, 0, 0, 0, 3, 2, 3, 1, 0, 0, 1};
    Dib blackRle = rle8;  // 8192 x 8192 pixels, all skipped by an end of bitmap
    blackRle.width = 8192;
    blackRle.height = 8192;
    blackRle.pixels = {0, 1};
    const QRgb grey = qRgb(128, 128, 128);
    const struct {
        const char* name;
        Dib dib;
        QSize area, size;
        std::vector<std::tuple<int, int, QRgb>> expected;
    } cases[] = {
        {"quadrants in 2 x 2 boxes", QuadrantDib(8, 4), {4, 2}, {4, 2}, {{0, 0, R}, {3, 0, G}, {0, 1, B}, {3, 1, W}}},
        {"an odd width: the last box is one column", QuadrantDib(9, 4), {4, 2}, {5, 2},
         {{1, 0, R}, {2, 0, G}, {4, 0, G}, {4, 1, W}}},
        {"a checker averages to grey", checker, {1, 1}, {1, 1}, {{0, 0, grey}}},
        {"runs average too", rle8, {2, 1}, {2, 1}, {{0, 0, qRgb(128, 64, 64)}, {1, 0, qRgb(64, 0, 64)}}},
        {"each axis on its own", QuadrantDib(8, 4), {8, 2}, {8, 2}, {{3, 0, R}, {4, 0, G}, {3, 1, B}, {4, 1, W}}},
        {"no larger than the area: every pixel", QuadrantDib(8, 4), {8, 8}, {8, 4}, {{3, 1, R}, {4, 2, W}}},
        {"a huge black picture of 2 bytes", blackRle, kArea, {586, 274}, {{0, 0, K}, {585, 273, K}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Graphic g = kit::BmpReader(c.area).Read(Bmp(c.dib));
        ASSERT_EQ(g.state(), Graphic::State::Decoded);
        EXPECT_EQ(g.image().size(), c.size);
        for (const auto& [x, y, color] : c.expected)
            EXPECT_EQ(g.image().pixel(x, y), color) << "at " << x << "," << y << ": " << std::hex << g.image().pixel(x, y);
    }
}

// The same pixels as a 24-bit bitmap, from the colours of a decoded picture.
Dib Bits24Of(const QImage& image)
{
    Dib d;
    d.width = image.width();
    d.height = image.height();
    const int stride = ((image.width() * 3 + 3) / 4) * 4;
    d.pixels.assign(static_cast<std::size_t>(stride * image.height()), 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            std::uint8_t* p = &d.pixels[static_cast<std::size_t>((image.height() - 1 - y) * stride + 3 * x)];
            const QRgb c = image.pixel(x, y);
            p[0] = static_cast<std::uint8_t>(qBlue(c));
            p[1] = static_cast<std::uint8_t>(qGreen(c));
            p[2] = static_cast<std::uint8_t>(qRed(c));
        }
    return d;
}

TEST(BmpReader, RunsFillTheirBoxesAtOnceAndAverageAsTheirPixels)
{
    // Rows of runs of 255 pixels, in one colour (RLE8) and in two alternating
    // ones (RLE4), reduced to the area by boxes of one, three (an odd width,
    // whose boxes alternate in what they hold) and eight columns: the same
    // picture as its pixels stored one by one.
    for (int bits : {8, 4}) {
        for (int width : {1153, 1731, 4616}) {
            SCOPED_TRACE(std::to_string(bits) + " bits, " + std::to_string(width) + " wide");
            const Bytes runs = RunFloodBmp(bits, width, 600);
            const QImage full = Pixels(kit::BmpReader().Read(runs));
            const QImage reduced = Pixels(kit::BmpReader(kArea).Read(runs));
            const QImage expected = Pixels(kit::BmpReader(kArea).Read(Bmp(Bits24Of(full))));
            ASSERT_EQ(reduced.size(), expected.size());
            EXPECT_EQ(reduced, expected);
        }
    }
    // A run of 255 pixels, each its own box, costs the few boxes at its ends
    // and two spans between, not 255 boxes.
    kit::Reducer reducer(1153, 2, kArea);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 1153; x += 255) {
            if (y == 0)
                reducer.Fill(0, x, std::min(255, 1153 - x), R);
            else
                reducer.FillAlternating(1, x, std::min(255, 1153 - x), G, B);
        }
    EXPECT_LE(reducer.boxUpdates(), 10u * 4);
    const QImage image = reducer.Finish();
    EXPECT_EQ(image.pixel(1000, 0), R);
    EXPECT_EQ(image.pixel(254, 1), G);
    EXPECT_EQ(image.pixel(255, 1), G);
    EXPECT_EQ(image.pixel(256, 1), B);
}

TEST(BmpReader, OneAndFourBitPicturesAverageAsTheirPixels)
{
    // Noise over a colour table, reduced to the area: counted by set bits in
    // wide boxes, down the columns in narrow ones (over more than 255 rows a
    // box in the tall picture), and as indices in 4-bit rows; the same
    // picture as its pixels stored as 24-bit colours.
    const struct {
        int bits, width, height;
    } cases[] = {{1, 11540, 40}, {1, 1731, 600}, {1, 1731, -600}, {1, 13, 70000}, {4, 1731, 600}, {4, 13, 3000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits, " + std::to_string(c.width) + " x " + std::to_string(c.height));
        Dib dib;
        dib.width = c.width;
        dib.height = c.height;
        dib.bits = c.bits;
        for (std::uint32_t i = 0; i < (1u << c.bits); ++i)
            dib.palette.push_back(0x102030 + i * 0x0E0C0A);
        const std::size_t stride = static_cast<std::size_t>((c.width * c.bits + 31) / 32 * 4);
        dib.pixels.resize(stride * static_cast<std::size_t>(std::abs(c.height)));
        std::uint32_t seed = 3;
        for (std::uint8_t& b : dib.pixels) {
            seed = seed * 1103515245u + 12345u;
            b = static_cast<std::uint8_t>(seed >> 24);
        }
        const Bytes file = Bmp(dib);
        const QImage reduced = Pixels(kit::BmpReader(kArea).Read(file));
        const QImage expected = Pixels(kit::BmpReader(kArea).Read(Bmp(Bits24Of(Pixels(kit::BmpReader().Read(file))))));
        ASSERT_EQ(reduced.size(), expected.size());
        EXPECT_EQ(reduced, expected);
    }
}

TEST(BmpReader, LargeFileReadFromDiskInBandsShowsTheSame)
{
    // An uncompressed file beyond its headers' first few KiB is decoded a band
    // of rows at a time straight from the file: same picture, same failures.
    QTemporaryDir dir;
    Dib topDown = QuadrantDib(700, 300);
    topDown.height = -300;
    Dib paletted;
    paletted.width = 1500;
    paletted.height = 1100;  // rows of 1500 bytes: several bands
    paletted.bits = 8;
    paletted.palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    paletted.colorsUsed = 4;
    for (int y = 0; y < 1100; ++y)
        for (int x = 0; x < 1500; ++x)
            paletted.pixels.push_back(static_cast<std::uint8_t>((x / 100 + y / 100) % 4));
    Bytes cut = Bmp(paletted);
    cut.resize(cut.size() - 1);
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {{"bottom-up", Bmp(QuadrantDib(900, 700))}, {"top-down", Bmp(topDown)}, {"8 bits", Bmp(paletted)},
                 {"cut off", cut}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath("large.bmp");
        WriteFile(path, c.bytes);
        const kit::BmpReader reader(kArea);
        const std::string fromMemory = LoadFailure(reader, c.bytes);
        try {
            const Graphic g = reader.Load(path);
            ASSERT_EQ(fromMemory, "");
            EXPECT_EQ(g.image(), reader.Read(c.bytes).image());
        } catch (const core::Error& e) {
            EXPECT_EQ(e.what(), fromMemory);
            EXPECT_EQ(fromMemory, "Stream read error");
        }
    }
}

TEST(BmpReader, LargeValidBitmapShowsAveragedToTheArea)
{
    // 12000 x 6000 pixels, more than any limit on pixels would let through,
    // in a 9 MB file of 1 bit a pixel: red where the quadrants of a checker
    // are top left and bottom right, blue in the others. Read from memory
    // and from disk in bands, it is averaged into boxes of 20 x 22 pixels.
    Dib checker;
    checker.width = 12000;
    checker.height = 6000;
    checker.bits = 1;
    checker.palette = {0xFF0000, 0x0000FF};
    const std::size_t stride = 1500;
    checker.pixels.resize(stride * 6000);
    for (int stored = 0; stored < 6000; ++stored) {
        const bool top = stored >= 3000;  // rows are stored bottom-up
        std::uint8_t* row = checker.pixels.data() + stride * static_cast<std::size_t>(stored);
        std::fill(row, row + stride / 2, top ? 0x00 : 0xFF);
        std::fill(row + stride / 2, row + stride, top ? 0xFF : 0x00);
    }
    const Bytes file = Bmp(checker);
    QTemporaryDir dir;
    const QString path = dir.filePath("checker.bmp");
    WriteFile(path, file);
    const kit::BmpReader reader(kArea);
    for (const Graphic& g : {reader.Read(file), reader.Load(path)}) {
        ASSERT_EQ(g.state(), Graphic::State::Decoded);
        const QImage image = g.image();
        EXPECT_EQ(image.size(), QSize(600, 273));
        EXPECT_EQ(image.pixel(0, 0), R);
        EXPECT_EQ(image.pixel(299, 135), R);
        EXPECT_EQ(image.pixel(300, 0), B);
        EXPECT_EQ(image.pixel(0, 137), B);
        EXPECT_EQ(image.pixel(599, 272), R);
        // The box row that holds the middle: 8 of its 22 rows red on the left.
        EXPECT_EQ(image.pixel(0, 136), qRgb(93, 0, 162));
    }
}

TEST(BmpReader, DecodesEveryVariantToTheRightPixels)
{
    struct Case {
        const char* name;
        Dib dib;
        std::vector<std::tuple<int, int, QRgb>> expected;  // x, y from the top, colour
    };
    auto dib = [](int w, int h, int bits, std::vector<std::uint32_t> palette, Bytes pixels) {
        Dib d;
        d.width = w;
        d.height = h;
        d.bits = bits;
        d.palette = std::move(palette);
        d.colorsUsed = static_cast<std::uint32_t>(d.palette.size());
        d.pixels = std::move(pixels);
        return d;
    };
    std::vector<Case> cases;
    cases.push_back({"1 bit", dib(4, 2, 1, {0x000000, 0xFFFFFF}, Rows({{0xA0}, {0x30}})),
                     {{0, 1, W}, {1, 1, K}, {2, 1, W}, {0, 0, K}, {2, 0, W}, {3, 0, W}}});
    cases.push_back({"4 bits, 4 colours, index past the table",
                     dib(4, 2, 4, {0x000000, 0xFF0000, 0x00FF00, 0x0000FF}, Rows({{0x12, 0x35}, {0x33, 0x22}})),
                     {{0, 1, R}, {1, 1, G}, {2, 1, B}, {3, 1, K}, {0, 0, B}, {3, 0, G}}});
    cases.push_back({"8 bits, 5 colours",
                     dib(4, 2, 8, {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}, Rows({{1, 2, 3, 4}, {4, 3, 2, 1}})),
                     {{0, 1, R}, {3, 1, W}, {0, 0, W}, {2, 0, G}}});
    cases.push_back({"16 bits 5-5-5", dib(2, 1, 16, {}, Rows({{0x00, 0x7C, 0xFF, 0x7F}})), {{0, 0, R}, {1, 0, W}}});
    {
        Dib d = dib(3, 1, 16, {}, Rows({{0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00}}));
        d.compression = 3;
        d.masks = {0xF800, 0x07E0, 0x001F};
        cases.push_back({"16 bits 5-6-5 bit fields", d, {{0, 0, R}, {1, 0, G}, {2, 0, B}}});
    }
    cases.push_back({"24 bits, padded rows",
                     dib(3, 2, 24, {}, Rows({{0, 0, 255, 0, 255, 0, 255, 0, 0}, {255, 255, 255, 0, 0, 0, 0, 0, 255}})),
                     {{0, 1, R}, {1, 1, G}, {2, 1, B}, {0, 0, W}, {1, 0, K}, {2, 0, R}}});
    cases.push_back({"32 bits", dib(2, 1, 32, {}, Rows({{0, 0, 255, 0, 255, 0, 0, 0}})), {{0, 0, R}, {1, 0, B}}});
    {
        Dib d = dib(2, 1, 32, {}, Rows({{255, 0, 0, 0, 0, 0, 255, 0}}));
        d.compression = 3;
        d.masks = {0x000000FF, 0x0000FF00, 0x00FF0000};
        cases.push_back({"32 bits, bit fields in RGB order", d, {{0, 0, R}, {1, 0, B}}});
    }
    cases.push_back({"24 bits top-down", dib(1, -2, 24, {}, Rows({{0, 0, 255}, {255, 0, 0}})), {{0, 0, R}, {0, 1, B}}});
    {
        Dib d = dib(4, 2, 8, {0x000000, 0xFF0000, 0x00FF00, 0x0000FF}, Rows({{1, 2, 3, 0}, {3, 3, 1, 1}}));
        d.core = true;
        cases.push_back({"OS/2 core header, 8 bits", d, {{0, 1, R}, {2, 1, B}, {0, 0, B}, {3, 0, R}}});
    }
    {
        Dib d = dib(2, 1, 24, {}, Rows({{0, 255, 0, 255, 255, 255}}));
        d.core = true;
        cases.push_back({"OS/2 core header, 24 bits", d, {{0, 0, G}, {1, 0, W}}});
    }
    {
        // Bottom row: a run of 2, a skip of one pixel, one pixel; top row: a
        // literal run of 3 (padded); the last pixel is never written.
        Dib d = dib(4, 2, 8, {0x000000, 0xFF0000, 0x00FF00, 0x0000FF},
                    {2, 1, 0, 2, 1, 0, 1, 3, 0, 0, 0, 3, 2, 3, 1, 0, 0, 1});
        d.compression = 1;
        cases.push_back({"RLE8 with a skip and a literal run", d,
                         {{0, 1, R}, {1, 1, R}, {2, 1, K}, {3, 1, B}, {0, 0, G}, {1, 0, B}, {2, 0, R}, {3, 0, K}}});
    }
    {
        Dib d = dib(4, 2, 4, {0x000000, 0xFF0000, 0x00FF00, 0x0000FF}, {4, 0x12, 0, 0, 0, 3, 0x31, 0x20, 0, 1});
        d.compression = 2;
        cases.push_back({"RLE4 with a literal run", d,
                         {{0, 1, R}, {1, 1, G}, {2, 1, R}, {3, 1, G}, {0, 0, B}, {1, 0, R}, {2, 0, G}, {3, 0, K}}});
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Graphic g = kit::BmpReader().Read(Bmp(c.dib));
        ASSERT_EQ(g.state(), Graphic::State::Decoded);
        EXPECT_EQ(g.fit(), Graphic::Fit::Stretch);
        EXPECT_EQ(g.image().size(), QSize(c.dib.width, std::abs(c.dib.height)));
        for (const auto& [x, y, color] : c.expected)
            EXPECT_EQ(g.image().pixel(x, y), color) << "at " << x << "," << y;
    }
}

TEST(PictureReader, FileThatCannotBeOpenedNamesPathAndReason)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath("x.bmp");
    // Nothing but a regular file is read: a pipe would wait for a writer,
    // /dev/zero never ends.
    const QString pipe = dir.filePath("pipe.bmp");
    EXPECT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString zero = dir.filePath("zero.bmp");
    EXPECT_TRUE(QFile::link("/dev/zero", zero));
    const QString socket = dir.filePath("socket.bmp");
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", QFile::encodeName(socket).constData());
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const struct {
        QString path;
        std::string reason;
    } cases[] = {
        {missing, "No such file or directory"},
        {dir.path(), "Is a directory"},
        {pipe, "Operation not supported"},
        {zero, "Operation not supported"},
        {socket, "Operation not supported"},
    };
    for (const auto& c : cases) {
        try {
            kit::BmpReader().Load(c.path);
            ADD_FAILURE() << "loaded " << c.path.toStdString();
        } catch (const core::Error& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + c.path.toStdString() + "\". " + c.reason);
        }
    }
    ::close(fd);
}

TEST(PictureReader, FileLongerThanTheLimitIsRefusedUnreadAsTooLarge)
{
    // Such a file may well be a valid picture: it is refused as too large
    // to show, never as not valid.
    QTemporaryDir dir;
    const struct {
        const char* name;
        std::unique_ptr<kit::PictureReader> reader;
        std::string message;
    } cases[] = {
        {"big.bmp", std::make_unique<kit::BmpReader>(kArea), "Out of memory"},
        {"big.ico", std::make_unique<kit::IcoReader>(), "Out of memory"},
        {"big.jpg", std::make_unique<kit::JpegReader>(), JpegError(JERR_IMAGE_TOO_BIG)},
    };
    for (const auto& c : cases) {
        QFile big(dir.filePath(c.name));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        big.write("BM");
        ASSERT_TRUE(big.resize(kit::kMaxPictureFileBytes + 1));  // sparse: no disk, no memory
        big.close();
        try {
            c.reader->Load(big.fileName());
            ADD_FAILURE() << c.name << " loaded";
        } catch (const core::Error& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.name;
        }
    }
}

TEST(Graphic, DecoderThatYieldsNoPixelsHasRunOutOfMemory)
{
    // A conversion to the screen's format that cannot get its memory gives a
    // null image rather than throwing.
    Graphic g = Graphic::Pending([](QSize) { return QImage(); }, Graphic::Fit::NaturalSize);
    EXPECT_EQ(g.Decode(kArea), std::optional<std::string>("Out of memory"));
    EXPECT_EQ(g.state(), Graphic::State::Failed);
}

// ---- Icons

TEST(IcoReader, HeaderFailuresAtLoad)
{
    EXPECT_EQ(LoadFailure(kit::IcoReader(), Bytes{0, 0, 1, 0, 1}), "Stream read error");
    EXPECT_EQ(LoadFailure(kit::IcoReader(), Bytes{0, 0, 2, 0, 1, 0}), "Icon image is not valid");
    EXPECT_EQ(LoadFailure(kit::IcoReader(), Ico({SolidIconImage(16, 32, 0xFF0000)}, 2)), "Icon image is not valid");
}

TEST(IcoReader, TypeZeroIsTheStandardApplicationIcon)
{
    const Graphic g = kit::IcoReader().Read(Bytes{0, 0, 0, 0, 0, 0});
    ASSERT_EQ(g.state(), Graphic::State::Decoded);
    EXPECT_EQ(g.fit(), Graphic::Fit::NaturalSize);
    EXPECT_EQ(g.image(), kit::IcoReader::StandardApplicationIcon());
    EXPECT_EQ(g.image().size(), QSize(32, 32));
}

TEST(IcoReader, UndecodableImagesFailOnceWhenFirstDrawn)
{
    Bytes pastEnd = Ico({SolidIconImage(16, 32, 0xFF0000)});
    pastEnd[6 + 12] = 0xF0;  // the image's offset lies beyond the file
    Bytes badDib = Ico({SolidIconImage(16, 32, 0xFF0000)});
    badDib[6 + 16 + 14] = 7;  // 7 bits a pixel
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"no images", Bytes{0, 0, 1, 0, 0, 0}},
        {"directory cut off", Bytes{0, 0, 1, 0, 1, 0, 32, 32}},
        {"image past the end", pastEnd},
        {"image with a bad header", badDib},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Graphic g = kit::IcoReader().Read(c.bytes);
        EXPECT_EQ(g.state(), Graphic::State::Pending);
        EXPECT_EQ(g.Decode({577, 266}), std::optional<std::string>("Icon image is not valid"));
        EXPECT_EQ(g.state(), Graphic::State::Failed);
        EXPECT_EQ(g.Decode({577, 266}), std::nullopt);
    }
}

TEST(IcoReader, ChoosesTheImageNearest32x32AtTheScreensDepth)
{
    const Bytes file = Ico({SolidIconImage(16, 32, 0xFF0000), SolidIconImage(48, 32, 0x00FF00),
                            SolidIconImage(32, 4, 0x0000FF), SolidIconImage(32, 32, 0xFFFFFF)});
    const QImage deep = Pixels(kit::IcoReader(32).Read(file));
    EXPECT_EQ(deep.size(), QSize(32, 32));
    EXPECT_EQ(deep.pixel(5, 5), W);
    const QImage shallow = Pixels(kit::IcoReader(8).Read(file));
    EXPECT_EQ(shallow.size(), QSize(32, 32));
    EXPECT_EQ(shallow.pixel(5, 5), B);

    const QImage png = Pixels(kit::IcoReader().Read(
        Ico({SolidIconImage(16, 32, 0xFF0000), PngIconImage(32, 0xFF00FF00), SolidIconImage(64, 32, 0x0000FF)})));
    EXPECT_EQ(png.size(), QSize(32, 32));
    EXPECT_EQ(png.pixel(5, 5), G);
}

TEST(IcoReader, OnlyThePartTheAreaShowsIsDecoded)
{
    // Drawn unscaled from the top-left corner: a larger icon is cut to the area.
    QImage quadrants(40, 40, QImage::Format_ARGB32);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            quadrants.setPixel(x, y, Quadrant(x, y, 40, 40));
    const QImage png = kit::IcoReader::DecodeIcon(Ico({{40, 40, 32, Png(quadrants)}}), 32, {30, 25});
    EXPECT_EQ(png.size(), QSize(30, 25));
    for (const auto& [x, y, color] : {std::tuple{0, 0, R}, {29, 0, G}, {0, 24, B}, {29, 24, W}})
        EXPECT_EQ(png.pixel(x, y), color) << x << "," << y;
    const QImage dib = kit::IcoReader::DecodeIcon(Ico({SolidIconImage(64, 32, 0x00FF00)}), 32, {30, 25});
    EXPECT_EQ(dib.size(), QSize(30, 25));
    EXPECT_EQ(dib.pixel(29, 24), G);

    // A PNG is read no further than its last shown row: one cut off after
    // its first rows shows in a low area and fails in a tall one.
    QImage noise(256, 256, QImage::Format_ARGB32);
    std::uint32_t seed = 1;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            noise.setPixel(x, y, (seed = seed * 1103515245u + 12345u) | 0xFF000000u);
    Bytes cut = Ico({{0, 0, 32, Png(noise)}});
    cut.resize(cut.size() / 2);
    EXPECT_EQ(kit::IcoReader::DecodeIcon(cut, 32, {256, 16}).size(), QSize(256, 16));
    Graphic whole = kit::IcoReader().Read(cut);
    EXPECT_EQ(whole.Decode(kArea), std::optional<std::string>("Icon image is not valid"));
}

// The program-wide limit of Qt's image reading neither stops nor is changed by
// an icon's PNG image: a 1024 x 1024 one (4 MB decoded) shows under a limit of
// 1 MB.
TEST(IcoReader, PngImagesShowWhateverTheProgramsImageAllocationLimit)
{
    const int limit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(1);
    const Bytes ico = Ico({PngIconImage(1024, 0xFFFF0000)});
    const QImage shown = Pixels(kit::IcoReader().Read(ico), kArea);
    EXPECT_EQ(QImageReader::allocationLimit(), 1);
    QImageReader::setAllocationLimit(limit);
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.pixel(0, 0), R);
    EXPECT_EQ(shown.pixel(shown.width() - 1, shown.height() - 1), R);
}

TEST(IcoReader, MaskMakesPixelsTransparent)
{
    const Graphic g = kit::IcoReader().Read(Ico({SolidIconImage(32, 4, 0x0000FF)}));
    const QImage image = Pixels(g);
    EXPECT_EQ(g.fit(), Graphic::Fit::NaturalSize);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(image.pixel(1, 0), B);
    EXPECT_EQ(image.pixel(0, 31), B);
}

// ---- JPEG

TEST(JpegReader, HeaderErrorsAtLoadCarryTheCodesMessageCode)
{
    EXPECT_EQ(LoadFailure(kit::JpegReader(), Bytes{'h', 'e', 'l', 'l', 'o'}), JpegError(JERR_NO_SOI));
    // Beyond the codec's own limit on a side, 65500 pixels.
    EXPECT_EQ(LoadFailure(kit::JpegReader(), WithClaimedSize(SolidJpeg(16, 16, 0, 0, 0), 65535, 16)),
              JpegError(JERR_IMAGE_TOO_BIG));
    EXPECT_EQ(LoadFailure(kit::JpegReader(), WithClaimedSize(SolidJpeg(16, 16, 0, 0, 0), 65500, 65500)), "");
    EXPECT_EQ(LoadFailure(kit::JpegReader(), SolidJpeg(16, 16, 0, 0, 0)), "");
}

TEST(JpegReader, FrameClaimingMoreThanTheFileHoldsCostsLittle)
{
    JpegRecipe progressive;
    progressive.progressive = true;
    progressive.pixel = [](int x, int y) {
        return std::vector<std::uint8_t>{static_cast<std::uint8_t>(x * 16), static_cast<std::uint8_t>(y * 16), 0};
    };
    // Every scan of a progressive file is a pass over the whole frame: ten
    // of them over 16384 x 8192 pixels in colour are far beyond the budget.
    Graphic g = kit::JpegReader().Read(WithClaimedSize(Jpeg(progressive), 16384, 8192));
    EXPECT_EQ(g.Decode(kArea), std::optional<std::string>(JpegError(JERR_IMAGE_TOO_BIG)));
    // A baseline frame is decoded a row of blocks at a time, at an eighth of
    // its size, and averaged to the area: shown, damaged, whatever its size.
    const struct {
        QSize claimed, shown;
    } cases[] = {{{16384, 8192}, {683, 342}}, {{65500, 65500}, {585, 273}}};
    for (const auto& c : cases) {
        const Bytes jpeg = WithClaimedSize(SolidJpeg(16, 16, 0, 0, 0), c.claimed.width(), c.claimed.height());
        EXPECT_EQ(Pixels(kit::JpegReader().Read(jpeg), kArea).size(), c.shown) << c.claimed.width();
    }
}

TEST(JpegReader, ProgressiveFileIsBudgetedByItsScansWork)
{
    // A few KB of greyscale progressive data whose frame claims 16384 x 8192
    // pixels: inside the memory budget, but each scan covers two million
    // blocks. Refused before anything is allocated, whatever its scans.
    auto scan = [](int ss, int se, int ah, int al) { return jpeg_scan_info{1, {0, 0, 0, 0}, ss, se, ah, al}; };
    JpegRecipe six;  // the codec's own progression for one component
    six.space = JCS_GRAYSCALE;
    six.progressive = true;
    six.width = six.height = 64;
    six.pixel = [](int x, int y) { return std::vector<std::uint8_t>{static_cast<std::uint8_t>(x * y)}; };
    JpegRecipe hundred = six;  // DC, each AC coefficient alone, then refinements
    hundred.progressive = false;
    hundred.scans.push_back(scan(0, 0, 0, 1));
    for (int k = 1; k < 64; ++k)
        hundred.scans.push_back(scan(k, k, 0, 1));
    hundred.scans.push_back(scan(0, 0, 1, 0));
    for (int k = 1; k <= 35; ++k)
        hundred.scans.push_back(scan(k, k, 1, 0));
    ASSERT_EQ(hundred.scans.size(), 100u);
    for (const JpegRecipe& recipe : {six, hundred}) {
        const Bytes small = Jpeg(recipe);
        EXPECT_EQ(Pixels(kit::JpegReader().Read(small), kArea).size(), QSize(64, 64));
        const Bytes bomb = WithClaimedSize(small, 16384, 8192);
        EXPECT_LT(bomb.size(), 8000u);
        Graphic g = kit::JpegReader().Read(bomb);
        EXPECT_EQ(g.Decode(kArea), std::optional<std::string>(JpegError(JERR_IMAGE_TOO_BIG))) << recipe.scans.size();
    }
}

TEST(JpegReader, DataEndingAtAMarkerAreDecodedNoFurtherThanTheirData)
{
    // Sixteen blocks of data, then a restart marker that the codec never
    // reads past (no restart interval asks for it) or, with an interval, past
    // which it meets the end of the image, or a marker it takes for damage
    // and skips to the end of the image: the rest of the 65500 x 65500 frame
    // is filler, which is not decoded row by row.
    const Bytes endings[] = {{0xFF, 0xD0, 0xFF, 0xD9}, {0xFF, 0xD0, 0xFF, 0x09, 0x0A, 0xFF, 0xD9}};
    for (const Bytes& ending : endings) {
        for (int components : {1, 3, 4}) {
            for (unsigned interval : {0u, 1u, 300u}) {
                SCOPED_TRACE(std::to_string(components) + " components, restart interval " + std::to_string(interval) +
                             ", ending in " + std::to_string(ending.size()) + " bytes");
                kit::JpegReader::DecodeCost cost;
                const Bytes jpeg = RestartEndedJpeg(65500, 65500, components, interval, ending);
                const QImage image = kit::JpegReader::Decode(jpeg, kArea, &cost);
                EXPECT_EQ(image.size(), QSize(585, 273));
                EXPECT_LT(cost.codecRows, 100);
            }
        }
    }
}

TEST(JpegReader, ScanHeadersTheCodecRefusesAreNotCounted)
{
    // After a progressive file's first scan, scan headers of a length that
    // does not match their count of components: the codec stops at the first
    // with its own message, and so does the prediction of the work, at once.
    // Ten components have no colours the codec converts.
    const Bytes claimsFour = {0xFF, 0xDA, 0x00, 0x00, 0x04, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00};
    const Bytes claims255 = {0xFF, 0xDA, 0x00, 0x00};
    for (const Bytes& header : {claimsFour, claims255}) {
        for (const auto& [components, code] : {std::pair{1, JERR_BAD_LENGTH}, {3, JERR_BAD_LENGTH}, {10, JERR_CONVERSION_NOTIMPL}}) {
            Graphic g = kit::JpegReader().Read(ScanHeaderFlood(components, 64 << 10, header));
            EXPECT_EQ(g.Decode(kArea), std::optional<std::string>(JpegError(code)))
                << components << " components, " << header.size() << "-byte headers";
        }
    }
}

TEST(JpegReader, ArithmeticCodingIsWeighedByItsCostliestBlocks)
{
    // A block of 63 large coefficients costs the arithmetic decoder about 50
    // times a Huffman-coded photo block: a greyscale frame of 4096 x 4096 or
    // a colour one of 2048 x 2048 is beyond the budget, whatever its data.
    for (const auto& [width, height, components] : {std::tuple{4096, 4096, 1}, {2048, 2048, 3}}) {
        Graphic g = kit::JpegReader().Read(WithClaimedSize(BusyArithmeticJpeg(64, 64, components), width, height));
        EXPECT_EQ(g.Decode(kArea), std::optional<std::string>(JpegError(JERR_IMAGE_TOO_BIG))) << width;
    }
    // One within it shows, the codec's very pixels.
    const Bytes busy = BusyArithmeticJpeg(512, 256, 3);
    kit::JpegReader::DecodeCost cost;
    const QImage image = kit::JpegReader::Decode(busy, {}, &cost);
    EXPECT_EQ(image, CodecPixels(busy, 8));
    EXPECT_GT(cost.work, 0u);
    EXPECT_LE(cost.work, kit::kMaxJpegWorkBlocks);
}

TEST(JpegReader, LargeValidPictureShowsAveragedToTheArea)
{
    // A real 20000 x 8000 panorama, more pixels than any picture the viewer
    // keeps in memory: a grey checker of 40 and 200 in quadrants. Scaled to
    // an eighth by the codec, then averaged in boxes of 4 x 3.
    const Bytes jpeg = RowJpeg(20000, 8000, JCS_GRAYSCALE, [](int y, std::uint8_t* row) {
        std::fill(row, row + 10000, y < 4000 ? 40 : 200);
        std::fill(row + 10000, row + 20000, y < 4000 ? 200 : 40);
    });
    const QImage image = Pixels(kit::JpegReader().Read(jpeg), kArea);
    ASSERT_EQ(image.size(), QSize(625, 334));
    auto near = [](QRgb c, int grey) { return std::abs(qRed(c) - grey) <= 2 && qRed(c) == qGreen(c) && qGreen(c) == qBlue(c); };
    for (const auto& [x, y, grey] : {std::tuple{0, 0, 40}, {311, 165, 40}, {313, 0, 200}, {0, 167, 200}, {624, 333, 40}})
        EXPECT_TRUE(near(image.pixel(x, y), grey)) << x << "," << y << ": " << std::hex << image.pixel(x, y);
}

TEST(JpegReader, EmptyFileFailsOnceWhenFirstDrawn)
{
    Graphic g = kit::JpegReader().Read({});
    EXPECT_EQ(g.state(), Graphic::State::Pending);
    EXPECT_EQ(g.Decode({577, 266}), std::optional<std::string>(JpegError(JERR_INPUT_EMPTY)));
    EXPECT_EQ(g.state(), Graphic::State::Failed);
    EXPECT_EQ(g.Decode({577, 266}), std::nullopt);
}

TEST(JpegReader, FileCutOffInItsDataShowsWithoutAMessage)
{
    JpegRecipe recipe;
    recipe.width = recipe.height = 128;
    recipe.pixel = [](int x, int y) {
        return std::vector<std::uint8_t>{static_cast<std::uint8_t>(x * 7), static_cast<std::uint8_t>(y * 5),
                                         static_cast<std::uint8_t>(x ^ y)};
    };
    Bytes jpeg = Jpeg(recipe);
    jpeg.resize(jpeg.size() * 7 / 10);
    Graphic g = kit::JpegReader().Read(jpeg);
    EXPECT_EQ(g.Decode({}), std::nullopt);
    EXPECT_EQ(g.state(), Graphic::State::Decoded);
    EXPECT_EQ(g.image().size(), QSize(128, 128));
}

// The codec's own decoding of a whole file, at `scale` / 8 of its size.
QImage CodecPixels(const Bytes& jpeg, int scale)
{
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    err.emit_message = [](j_common_ptr, int) {};
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_EXT_BGRX;
    cinfo.scale_num = static_cast<unsigned>(scale);
    cinfo.scale_denom = 8;
    jpeg_start_decompress(&cinfo);
    QImage image(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height), QImage::Format_RGB32);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = image.scanLine(static_cast<int>(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_destroy_decompress(&cinfo);
    return image;
}

TEST(JpegReader, FileCutOffShowsWhatTheCodecShows)
{
    // Past the end of Huffman-coded data the rows are the codec's filler,
    // copied down rather than decoded: they must still be the codec's very
    // pixels. The arithmetic decoder goes on decoding zeros instead, which
    // is no filler; restart markers reset either decoder.
    auto noisy = [](int height, bool arithmetic, unsigned restartInterval) {
        JpegRecipe recipe;
        recipe.width = 96;
        recipe.height = height;
        recipe.arithmetic = arithmetic;
        recipe.restartInterval = restartInterval;
        auto seed = std::make_shared<std::uint32_t>(7);
        recipe.pixel = [seed](int x, int y) {
            std::uint32_t& s = *seed;
            s = s * 1103515245u + 12345u;
            return std::vector<std::uint8_t>{static_cast<std::uint8_t>(x + (s >> 28)), static_cast<std::uint8_t>(y),
                                             static_cast<std::uint8_t>(s >> 24)};
        };
        return Jpeg(recipe);
    };
    // Two bytes of damage, FF 02, in a photo with a restart marker after each
    // row of blocks: the codec takes the marker for damage and skips to the
    // next restart marker, and shows the rest of the picture.
    auto damaged = [](Bytes jpeg) {
        std::size_t at = jpeg.size() * 2 / 5;
        while (jpeg[at - 1] == 0xFF || jpeg[at] == 0xFF || jpeg[at + 1] == 0xFF || jpeg[at + 2] == 0xFF)
            ++at;
        jpeg[at] = 0xFF;
        jpeg[at + 1] = 0x02;
        return jpeg;
    };
    const Bytes damagedRestarts = damaged(noisy(450, false, 6));
    const Bytes huffman = noisy(200, false, 0), arithmetic = noisy(400, true, 0),
                arithmeticRestarts = noisy(400, true, 2), huffmanRestarts = noisy(400, false, 2),
                claimed = WithClaimedSize(huffman, 96, 2000), claimedRestarts = WithClaimedSize(huffmanRestarts, 96, 2000),
                claimedArithmetic = WithClaimedSize(arithmetic, 96, 2000);
    const struct {
        const char* name;
        const Bytes& whole;
        std::size_t kept;
        QSize area;
        int scale;
    } cases[] = {
        {"a third, full size", huffman, huffman.size() / 3, {}, 8},
        {"half, full size", huffman, huffman.size() / 2, {}, 8},
        {"all but the end, full size", huffman, huffman.size() - 40, {}, 8},
        {"a third, an eighth", huffman, huffman.size() / 3, {12, 25}, 1},
        {"whole, an eighth", huffman, huffman.size(), {12, 25}, 1},
        {"arithmetic, a third", arithmetic, arithmetic.size() / 3, {}, 8},
        {"arithmetic, a third, an eighth", arithmetic, arithmetic.size() / 3, {12, 50}, 1},
        {"arithmetic, restart interval 2, a third", arithmeticRestarts, arithmeticRestarts.size() / 3, {}, 8},
        {"Huffman, restart interval 2, a third", huffmanRestarts, huffmanRestarts.size() / 3, {}, 8},
        // Whole files whose frames claim more rows than their data hold.
        {"claiming 2000 rows", claimed, claimed.size(), {}, 8},
        {"claiming 2000 rows, restart interval 2", claimedRestarts, claimedRestarts.size(), {}, 8},
        {"arithmetic, claiming 2000 rows", claimedArithmetic, claimedArithmetic.size(), {}, 8},
        {"FF 02 in the data, a restart each row", damagedRestarts, damagedRestarts.size(), {}, 8},
        {"FF 02 in the data, a restart each row, an eighth", damagedRestarts, damagedRestarts.size(), {12, 50}, 1},
    };
    auto same = [](const Bytes& jpeg, QSize area, int scale) {
        const QImage codec = CodecPixels(jpeg, scale);
        const QImage ours = Pixels(kit::JpegReader().Read(jpeg), area);
        ASSERT_EQ(ours.size(), codec.size());
        int differing = 0;
        for (int y = 0; y < codec.height(); ++y)
            differing += std::memcmp(ours.constScanLine(y), codec.constScanLine(y), ours.bytesPerLine()) != 0;
        EXPECT_EQ(differing, 0);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        same(Bytes(c.whole.begin(), c.whole.begin() + static_cast<std::ptrdiff_t>(c.kept)), c.area, c.scale);
    }
    // Data ending in a restart marker, with and without an interval that
    // asks for one, in greyscale and colour (the codec has no BGRX rows for
    // CMYK to compare with).
    for (int components : {1, 3})
        for (unsigned interval : {0u, 1u, 5u}) {
            SCOPED_TRACE(std::to_string(components) + " components ending in a restart marker, interval " +
                         std::to_string(interval));
            same(RestartEndedJpeg(96, 2000, components, interval), {}, 8);
            same(RestartEndedJpeg(96, 2000, components, interval, {0xFF, 0xD0, 0xFF, 0x09, 0x0A, 0xFF, 0xD9}), {}, 8);
            same(RestartEndedJpeg(96, 2000, components, interval, {0xFF, 0x09, 0x0A, 0xFF, 0xD0, 0, 0, 0xFF, 0xD9}), {}, 8);
        }
}

TEST(JpegReader, ColourSpacesAndProgressiveFilesShowTheirColours)
{
    auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 8 && std::abs(qGreen(a) - qGreen(b)) <= 8 &&
               std::abs(qBlue(a) - qBlue(b)) <= 8;
    };
    JpegRecipe grey;
    grey.space = JCS_GRAYSCALE;
    grey.pixel = [](int, int) { return std::vector<std::uint8_t>{128}; };
    JpegRecipe adobeCmyk;  // Adobe's inverted CMYK: 255 means no ink
    adobeCmyk.space = JCS_CMYK;
    adobeCmyk.pixel = [](int, int) { return std::vector<std::uint8_t>{255, 0, 0, 255}; };
    JpegRecipe progressive;
    progressive.progressive = true;
    progressive.pixel = [](int, int) { return std::vector<std::uint8_t>{0, 200, 0}; };
    const struct {
        const char* name;
        JpegRecipe recipe;
        QRgb color;
    } cases[] = {
        {"greyscale", grey, qRgb(128, 128, 128)},
        {"Adobe CMYK", adobeCmyk, qRgb(255, 0, 0)},
        {"progressive", progressive, qRgb(0, 200, 0)},
    };
    for (const auto& c : cases) {
        const QImage image = Pixels(kit::JpegReader().Read(Jpeg(c.recipe)));
        ASSERT_EQ(image.size(), QSize(16, 16)) << c.name;
        EXPECT_TRUE(near(image.pixel(8, 8), c.color)) << c.name << ": " << std::hex << image.pixel(8, 8);
    }
}

TEST(JpegReader, DecodesAtTheSmallestScaleThatCoversTheArea)
{
    const struct {
        QSize picture, area;
        int scale;
    } cases[] = {
        {{6000, 4000}, {577, 266}, 1}, {{2000, 1000}, {577, 266}, 3}, {{600, 300}, {577, 266}, 8},
        {{100, 100}, {577, 266}, 8},   {{4616, 800}, {577, 266}, 3},  {{600, 300}, {}, 8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kit::JpegReader::ScaleFor(c.picture, c.area), c.scale) << c.picture.width() << "x" << c.picture.height();

    const QImage image = Pixels(kit::JpegReader().Read(SolidJpeg(1200, 600, 0, 0, 255)), {577, 266});
    EXPECT_EQ(image.size(), QSize(600, 300));
}

TEST(JpegReader, RefusesAProgressiveFileWithTooManyScans)
{
    JpegRecipe recipe;
    recipe.space = JCS_GRAYSCALE;
    recipe.pixel = [](int x, int y) { return std::vector<std::uint8_t>{static_cast<std::uint8_t>(x * y)}; };
    // DC and every AC coefficient alone, each first at half precision and then
    // refined: 128 scans.
    auto scan = [](int ss, int se, int ah, int al) { return jpeg_scan_info{1, {0, 0, 0, 0}, ss, se, ah, al}; };
    recipe.scans.push_back(scan(0, 0, 0, 1));
    for (int k = 1; k < 64; ++k)
        recipe.scans.push_back(scan(k, k, 0, 1));
    recipe.scans.push_back(scan(0, 0, 1, 0));
    for (int k = 1; k < 64; ++k)
        recipe.scans.push_back(scan(k, k, 1, 0));
    Graphic g = kit::JpegReader().Read(Jpeg(recipe));
    EXPECT_EQ(g.Decode({}), std::optional<std::string>(JpegError(JERR_BAD_PROGRESSION)));
}

}  // namespace
