/*
 * Drives the picture page as a user would, with scripted file choices and clicks on its button,
 * and judges it by its path field, the boxes it raised and the pixels it draws. A typical test
 * writes its files to a temporary folder, queues one dialog answer, clicks, then grabs the picture
 * area. That grab is also what makes a JPEG decode, so decode errors can be looked for only after
 * it. Recorded boxes pile up for the length of a test, so a loop that counts them clears the
 * record before each case.
 */
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <jerror.h>
#include <sys/stat.h>

#include <QTransform>

#include "../kit/pictures/picture_fixtures.h"
#include "../kit/pictures/profile_fixtures.h"
#include "kit/controls/edit.h"
#include "kit/controls/flatbutton.h"
#include "kit/controls/label.h"
#include "kit/controls/pictureview.h"
#include "scripted_dialogs.h"
#include "ui/pixmorapage.h"

namespace {

using namespace fixtures;
using kit::Graphic;
using testing_support::ScriptedDialogs;

// The page, shown, with a folder of picture files made for the test. The
// current directory is put back afterwards, since the page moves it.
class Pixmora : public ::testing::Test {
protected:
    Pixmora() : page(nullptr, dialogs), cwd(QDir::currentPath())
    {
        page.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&page));
    }
    // Runs before the members are destroyed, so the process has left the temporary folder by the
    // time `dir` removes it.
    ~Pixmora() override { QDir::setCurrent(cwd); }

    QString file(const QString& name, const Bytes& bytes)
    {
        const QString path = dir.filePath(name);
        // Names may carry folders of their own, as "my.pics/photo" does, and these must exist
        // before the file is written.
        QDir().mkpath(QFileInfo(path).absolutePath());
        WriteFile(path, bytes);
        return path;
    }
    // Chooses `path` in the dialog (nothing: cancels it) and presses "Open".
    void open(std::optional<QString> path)
    {
        // One answer is queued for each click, so script and dialog stay in step. A cancel is
        // queued as an empty answer too, rather than left to the empty queue.
        dialogs.files.push_back(path);
        QTest::mouseClick(page.SpeedButton7, Qt::LeftButton);
    }
    // What the picture area shows, after any message the drawing posted.
    QImage area()
    {
        // The grab paints the page at once, in page coordinates, so pixel (0, 0) of the shot is
        // the picture's top left corner. Events are handled only afterwards: an error posted by
        // this paint is on record when the call returns, but cannot alter the shot.
        const QImage shot = page.grab(QRect(8, 31, 577, 266)).toImage();
        QCoreApplication::processEvents();
        return shot;
    }
    // A filtered copy in the order shown, which later boxes do not update. Check its size before
    // indexing into it.
    std::vector<ScriptedDialogs::Shown> boxes(const std::string& kind) const
    {
        std::vector<ScriptedDialogs::Shown> out;
        for (const auto& s : dialogs.shown)
            if (s.kind == kind)
                out.push_back(s);
        return out;
    }

    // The order of these members matters: the page is built with `dialogs`, which must exist
    // before it and outlive it.
    ScriptedDialogs dialogs;
    ui::PixmoraPage page;
    QTemporaryDir dir;
    QString cwd;
    // Solid red, so any point of the stretched picture tells whether it is on show. A row is 100 *
    // 3 = 300 bytes, a multiple of four, and needs no padding; bytes 2, 5, 8 and so on are the red
    // ones, since bitmap pixels are stored blue, green, red.
    const Bytes redBmp = Bmp([] {
        Dib d;
        d.width = d.height = 100;
        d.pixels = Bytes(100 * 300, 0);
        for (std::size_t i = 2; i < d.pixels.size(); i += 3)
            d.pixels[i] = 255;
        return d;
    }());
};

TEST_F(Pixmora, ControlsAtTheirPlaces)
{
    EXPECT_EQ(page.Label7->text(), "Image file:");
    EXPECT_EQ(page.Label7->pos(), QPoint(8, 8));
    EXPECT_EQ(page.Edit1->geometry(), QRect(65, 6, 448, 19));
    EXPECT_EQ(page.Edit1->border(), kit::Edit::Border::Flat);
    EXPECT_EQ(page.Edit1->palette().color(QPalette::Base), QColor(0, 128, 0));
    EXPECT_TRUE(page.Edit1->text().isEmpty());
    EXPECT_EQ(page.SpeedButton7->geometry(), QRect(519, 4, 66, 22));
    EXPECT_EQ(page.SpeedButton7->caption(), "Open");
    // The rectangle that area() grabs. If the view moves, that one has to move with it, or the
    // pixel tests sample the wrong place.
    EXPECT_EQ(page.Image4->geometry(), QRect(8, 31, 577, 266));
    EXPECT_EQ(page.Image4->graphic().state(), Graphic::State::Empty);
    EXPECT_EQ(area().pixel(300, 100), qRgb(0, 0, 0));
}

// Each quadrant of the picture fills its quarter of the area: the corners,
// the middle of each quarter and the points just off the centre (a few
// pixels, which a smooth scaling blends) show their quadrant's colour, so a
// view that crops, tiles, flips or keeps the aspect fails somewhere.
void ExpectQuadrantsStretched(const QImage& shot, int tolerance)
{
    // For the 577 x 266 area the quarter points fall on x 144 and 432 and y 66 and 199, and the
    // two near the centre on (280, 125) and (296, 141).
    const int w = shot.width(), h = shot.height();
    const QPoint points[] = {{0, 0},         {w - 1, 0},         {0, h - 1},         {w - 1, h - 1},
                             {w / 4, h / 4}, {3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4},
                             {w / 2 - 8, h / 2 - 8}, {w / 2 + 8, h / 2 + 8}};
    for (const QPoint p : points) {
        const QRgb want = Quadrant(p.x(), p.y(), w, h), got = shot.pixel(p);
        // The tolerance holds for each channel by itself; 0 demands the exact colour.
        EXPECT_TRUE(std::abs(qRed(got) - qRed(want)) <= tolerance && std::abs(qGreen(got) - qGreen(want)) <= tolerance &&
                    std::abs(qBlue(got) - qBlue(want)) <= tolerance)
            << "at " << p.x() << "," << p.y() << ": " << std::hex << got << " for " << want;
    }
}

TEST_F(Pixmora, BitmapIsStretchedToTheWholeArea)
{
    // Measured against the 577 x 266 area: 100 x 60 grows both ways, 1500 x 900 shrinks both ways,
    // and 1400 x 50 shrinks in width but grows in height.
    const struct {
        const char* name;
        int width, height;
    } cases[] = {{"enlarged", 100, 60}, {"shrunk", 1500, 900}, {"shrunk on one axis, enlarged on the other", 1400, 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = file("quadrants.bmp", Bmp(QuadrantDib(c.width, c.height)));
        open(path);
        EXPECT_EQ(page.Edit1->text(), path);
        // Exact colours can be asked for even of a smooth scaling: a source pixel covers at most
        // 577 / 100, about 6 area pixels, and the nearest points lie 8 from the centre lines.
        ExpectQuadrantsStretched(area(), 0);
    }
    EXPECT_TRUE(boxes("error box").empty());
}

TEST_F(Pixmora, JpegIsDecodedAtFirstPaintAndStretched)
{
    const QString path = file("quadrants.jpg", QuadrantJpeg(1200, 600));
    open(path);
    EXPECT_EQ(page.Image4->graphic().state(), Graphic::State::Pending);
    const QImage shot = area();
    EXPECT_EQ(page.Image4->graphic().state(), Graphic::State::Decoded);
    // Half of 1200 x 600 still covers the 577 x 266 area, while a quarter, 300 x 150, would not.
    EXPECT_EQ(page.Image4->graphic().image().size(), QSize(600, 300));  // never the full size
    ExpectQuadrantsStretched(shot, 12);
    EXPECT_EQ(page.Edit1->text(), path);
}

TEST_F(Pixmora, PortraitPhotoShowsUprightAndProfiledPictureInItsColours)
{
    // A 600 x 900 portrait, stored on its side as cameras do, with the Exif
    // orientation that turns it upright: a quarter clockwise.
    QImage upright(600, 900, QImage::Format_RGB32);
    for (int y = 0; y < 900; ++y)
        for (int x = 0; x < 600; ++x)
            upright.setPixel(x, y, Quadrant(x, y, 600, 900));
    // Turning by 270 degrees clockwise gives a 900 x 600 picture, which the quarter turn asked for
    // by orientation 6 brings back upright. A viewer that ignored the tag would show the quadrants
    // in the wrong corners.
    const QImage stored = upright.transformed(QTransform().rotate(270));
    JpegRecipe portrait;
    portrait.width = stored.width();
    portrait.height = stored.height();
    portrait.pixel = [stored](int x, int y) {
        const QRgb c = stored.pixel(x, y);
        return std::vector<std::uint8_t>{static_cast<std::uint8_t>(qRed(c)), static_cast<std::uint8_t>(qGreen(c)),
                                         static_cast<std::uint8_t>(qBlue(c))};
    };
    portrait.markers = {{JPEG_APP0 + 1, ExifOrientationBlock(6)}};
    open(file("portrait.jpg", Jpeg(portrait)));
    ExpectQuadrantsStretched(area(), 12);

    // A bitmap stored with red and green swapped, and the profile that swaps
    // them back.
    Dib swapped = QuadrantDib(120, 80);
    // Steps from pixel to pixel across row ends, which works because a row of 120 * 3 = 360 bytes
    // has no padding. Offset 1 is green and offset 2 red.
    for (std::size_t i = 0; i + 2 < swapped.pixels.size(); i += 3)
        std::swap(swapped.pixels[i + 1], swapped.pixels[i + 2]);
    open(file("profiled.bmp", V5Bmp(swapped, kProfileEmbedded, SwappingProfile())));
    ExpectQuadrantsStretched(area(), 3);
    EXPECT_TRUE(boxes("error box").empty());
}

TEST_F(Pixmora, LargeValidPicturesAreStretchedToTheWholeArea)
{
    // More pixels than the viewer ever holds: a 12000 x 6000 bitmap of 4 bits
    // a pixel and a 20000 x 8000 JPEG panorama, both of the four quadrants.
    Dib quadrants;
    quadrants.width = 12000;
    quadrants.height = 6000;
    quadrants.bits = 4;
    quadrants.palette = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};  // red, green, blue, white
    // Two pixels share a byte, so a row of 12000 takes 6000 bytes, again without padding.
    quadrants.pixels.resize(6000u * 6000u);
    for (int stored = 0; stored < 6000; ++stored) {  // rows are stored bottom-up
        // Each byte holds the same palette index twice: 0x22 is two blue pixels. The first 3000
        // stored rows are the bottom half, hence blue and white there, red and green above.
        const std::uint8_t left = stored < 3000 ? 0x22 : 0x00, right = stored < 3000 ? 0x33 : 0x11;
        std::uint8_t* row = quadrants.pixels.data() + 6000u * static_cast<unsigned>(stored);
        std::fill(row, row + 3000, left);
        std::fill(row + 3000, row + 6000, right);
    }
    // The callback fills one row of 60,000 bytes at a time; the whole picture would be 480,000,000
    // bytes.
    const Bytes panorama = RowJpeg(20000, 8000, JCS_RGB, [](int y, std::uint8_t* row) {
        for (int x = 0; x < 20000; ++x) {
            const QRgb c = Quadrant(x, y, 20000, 8000);
            row[3 * x] = static_cast<std::uint8_t>(qRed(c));
            row[3 * x + 1] = static_cast<std::uint8_t>(qGreen(c));
            row[3 * x + 2] = static_cast<std::uint8_t>(qBlue(c));
        }
    });
    for (const QString& path : {file("large.bmp", Bmp(quadrants)), file("panorama.jpg", panorama)}) {
        SCOPED_TRACE(path.toStdString());
        open(path);
        EXPECT_EQ(page.Edit1->text(), path);
        ExpectQuadrantsStretched(area(), 12);
        // The bound is twice the area each way, 1154 x 532, far below either picture's own size.
        EXPECT_LE(page.Image4->graphic().image().width(), 2 * 577);
        EXPECT_LE(page.Image4->graphic().image().height(), 2 * 266);
    }
    EXPECT_TRUE(boxes("error box").empty());
}

TEST_F(Pixmora, IconIsDrawnUnscaledAtTheTopLeftOnBlack)
{
    open(file("blue.ico", Ico({SolidIconImage(32, 4, 0x0000FF)})));
    const QImage shot = area();
    EXPECT_EQ(shot.pixel(0, 0), qRgb(0, 0, 0));  // transparent by its mask
    EXPECT_EQ(shot.pixel(1, 0), qRgb(0, 0, 255));
    // The last pixel of the 32 x 32 icon, with the first one beyond it checked next; a stretched
    // icon would colour that one and (300, 100) as well.
    EXPECT_EQ(shot.pixel(31, 31), qRgb(0, 0, 255));
    EXPECT_EQ(shot.pixel(32, 32), qRgb(0, 0, 0));
    EXPECT_EQ(shot.pixel(300, 100), qRgb(0, 0, 0));
}

TEST_F(Pixmora, OnlyExactLowerCaseExtensionsAreOpened)
{
    const QString shown = file("red.bmp", redBmp);
    open(shown);
    const struct {
        const char* name;
        bool supported;
    } cases[] = {
        {"a.JPG", false}, {"a.Bmp", false}, {"a.jpeg", false}, {"my.pics/photo", false}, {"noext", false},
        {"a.png", false}, {"a.bmp.txt", false}, {"a.txt.bmp", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.shown.clear();
        // Every case holds the same valid bitmap, so a refusal can come only from the name.
        const QString path = file(c.name, redBmp);
        open(path);
        if (c.supported) {
            EXPECT_EQ(boxes("message").size(), 0u);
        } else {
            ASSERT_EQ(boxes("message").size(), 1u);
            EXPECT_EQ(boxes("message")[0].text, "File type not supported");
        }
        // A refused name still goes into the field, unlike that of a file that fails to load.
        EXPECT_EQ(page.Edit1->text(), path);
        EXPECT_EQ(area().pixel(300, 100), qRgb(255, 0, 0));  // the picture stays
    }
}

TEST_F(Pixmora, FailedLoadKeepsPictureAndName)
{
    const QString shown = file("red.bmp", redBmp);
    open(shown);
    const QString missing = dir.filePath("x.bmp");
    // A bitmap of a few bytes claiming 16384 x 16384 pixels.
    Dib claim;
    // At three bytes a pixel the claim amounts to 805,306,368 bytes, of which the file has four.
    claim.width = claim.height = 16384;
    claim.pixels = {0, 1, 2, 3};
    const Bytes hugeClaim = Bmp(claim);
    // A named pipe without a writer: opening it must not wait.
    const QString pipe = dir.filePath("pipe.jpg");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const struct {
        QString path;
        std::string message;
    } cases[] = {
        {missing, "Cannot open file \"" + missing.toStdString() + "\". No such file or directory."},
        {file("text.bmp", Bytes{'s', 'o', 'm', 'e', ' ', 't', 'e', 'x', 't', ' ', 'h', 'e', 'r', 'e', '\n'}),
         "Bitmap image is not valid."},
        {file("short.ico", Bytes{0, 0, 1}), "Stream read error."},
        {file("type2.ico", Bytes{0, 0, 2, 0, 1, 0}), "Icon image is not valid."},
        {file("text.jpg", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g'}),
         "JPEG error #" + std::to_string(JERR_NO_SOI) + "."},
        {pipe, "Cannot open file \"" + pipe.toStdString() + "\". Operation not supported."},
        {file("claims16384.bmp", hugeClaim), "Stream read error."},
    };
    for (const auto& c : cases) {
        dialogs.shown.clear();
        open(c.path);
        // The box is there before anything is painted. This holds for text.jpg too, whose wrong
        // first bytes are reported on opening and not at the decode.
        ASSERT_EQ(boxes("error box").size(), 1u);
        EXPECT_EQ(boxes("error box")[0].text, c.message);
        EXPECT_EQ(page.Edit1->text(), shown);
        EXPECT_EQ(area().pixel(300, 100), qRgb(255, 0, 0));
    }
}

TEST_F(Pixmora, EmptyBitmapBlanksTheArea)
{
    open(file("red.bmp", redBmp));
    // A file of no bytes counts as a picture with nothing in it: its name is taken and no error
    // raised, where a few bytes of text are refused.
    const QString empty = file("empty.bmp", {});
    open(empty);
    EXPECT_EQ(page.Edit1->text(), empty);
    EXPECT_EQ(area().pixel(300, 100), qRgb(0, 0, 0));
    EXPECT_TRUE(boxes("error box").empty());
}

TEST_F(Pixmora, JpegDecodeErrorIsShownOnceAndLeavesTheAreaEmpty)
{
    open(file("red.bmp", redBmp));
    const QString empty = file("empty.jpg", {});
    open(empty);
    EXPECT_EQ(page.Edit1->text(), empty);
    EXPECT_TRUE(boxes("error box").empty());  // the header was never read
    EXPECT_EQ(area().pixel(300, 100), qRgb(0, 0, 0));
    // Two more paints after the failed one: a decode tried again at each paint would add further
    // boxes to the single one expected.
    area();
    page.repaint();
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes("error box").size(), 1u);
    EXPECT_EQ(boxes("error box")[0].text, "JPEG error #" + std::to_string(JERR_INPUT_EMPTY) + ".");
}

TEST_F(Pixmora, FilesOfHugeWorkAreRefusedOnceAsTooLarge)
{
    // A few KB of greyscale progressive scans over a frame that claims
    // 16384 x 8192 pixels: every scan a pass over two million blocks; and an
    // arithmetic-coded frame of 4096 x 4096, whose blocks may each take the
    // decoder 13 us.
    JpegRecipe recipe;
    recipe.space = JCS_GRAYSCALE;
    recipe.progressive = true;
    recipe.width = recipe.height = 64;
    // The product wraps at 256, so 63 * 63 = 3969 is stored as 129; the picture is varied rather
    // than flat.
    recipe.pixel = [](int x, int y) { return std::vector<std::uint8_t>{static_cast<std::uint8_t>(x * y)}; };
    // The scans are those of a 64 x 64 picture and only the claimed size is large. At 8 x 8 pixels
    // a block, 16384 x 8192 makes 2048 * 1024 = 2,097,152 blocks.
    const Bytes bombs[] = {WithClaimedSize(Jpeg(recipe), 16384, 8192),
                           WithClaimedSize(BusyArithmeticJpeg(64, 64, 1), 4096, 4096)};
    for (const Bytes& bytes : bombs) {
        dialogs.shown.clear();
        // Puts red back on show in each round, so that black afterwards proves the refused file
        // replaced it.
        open(file("red.bmp", redBmp));
        const QString bomb = file("bomb.jpg", bytes);
        open(bomb);
        EXPECT_EQ(page.Edit1->text(), bomb);
        EXPECT_EQ(area().pixel(300, 100), qRgb(0, 0, 0));
        page.repaint();
        QCoreApplication::processEvents();
        ASSERT_EQ(boxes("error box").size(), 1u);
        EXPECT_EQ(boxes("error box")[0].text, "JPEG error #" + std::to_string(JERR_IMAGE_TOO_BIG) + ".");
    }
}

TEST_F(Pixmora, CancelledDialogChangesNothing)
{
    const QString shown = file("red.bmp", redBmp);
    open(shown);
    // Opening the first file moved the current directory; with it put back, a cancel that moved it
    // again would be noticed.
    QDir::setCurrent(cwd);
    open(std::nullopt);
    EXPECT_EQ(page.Edit1->text(), shown);
    EXPECT_EQ(area().pixel(300, 100), qRgb(255, 0, 0));
    EXPECT_EQ(QDir::currentPath(), cwd);
    EXPECT_EQ(boxes("error box").size() + boxes("message").size(), 0u);
}

TEST_F(Pixmora, DialogStartsFromTheLastChoiceAndMovesTheCurrentDirectory)
{
    const QString first = file("sub/red.bmp", redBmp);
    const QString second = file("other.dir/photo.JPG", redBmp);
    open(first);
    EXPECT_EQ(QDir::currentPath(), QFileInfo(first).absolutePath());
    open(second);  // refused, yet chosen: the directory moves all the same
    EXPECT_EQ(QDir::currentPath(), QFileInfo(second).absolutePath());
    // Cancelled, since this third dialog is opened only to record where it starts.
    open(std::nullopt);
    const auto opened = boxes("open");
    ASSERT_EQ(opened.size(), 3u);
    // Each entry is the path the dialog was given, not the one chosen in it, so it shows the
    // choice before; the first dialog has none to start from.
    EXPECT_EQ(opened[0].text, "");
    EXPECT_EQ(opened[1].text, first.toStdString());
    EXPECT_EQ(opened[2].text, second.toStdString());
}

}  // namespace
