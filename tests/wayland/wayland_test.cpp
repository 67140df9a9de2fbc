// The program and the keyed window as clients of a private weston (see
// run-under-weston), judged by what the compositor puts on its screen.
#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <link.h>

#include <string>

#include "kit/text/fonts.h"
#include "kit/window/keyedwindow.h"

namespace {

// Each test waits in WaitForDrawn until the area that differs from the magenta desktop has the
// expected size, then takes that area's top left corner from Drawn as the origin for its colour
// checks, so none depends on where the compositor places a window. The first test starts the
// program as a child process, and the second builds its window in this process. Colours are
// compared exactly. The main function must store the program's path before the tests run.
const QColor kDesktop(255, 0, 255);
const QRgb kTeal = qRgb(0, 128, 128);
QString g_program;

// The compositor's whole screen, taken by weston-screenshooter. This process's
// events go on being handled while the shot is taken, so a window of ours can
// answer the compositor meanwhile.
QImage Screenshot()
{
    QTemporaryDir dir;
    QProcess shooter;
    shooter.setWorkingDirectory(dir.path());
    QSignalSpy finished(&shooter, &QProcess::finished);
    shooter.start("weston-screenshooter", {});
    if (!shooter.waitForStarted() || !finished.wait(10000)) {
        shooter.kill();
        shooter.waitForFinished();
    }
    const QStringList shots = QDir(dir.path()).entryList({"*.png"});
    return shots.isEmpty() ? QImage() : QImage(dir.filePath(shots.first())).convertToFormat(QImage::Format_RGB32);
}

// The bounding box of everything on the screen that is not the desktop.
QRect Drawn(const QImage& screen)
{
    // Uniting with an empty rectangle gives the other one, so the first drawn pixel starts the
    // box. Pixels (5, 7) and (9, 8) give a 5 x 2 box at (5, 7), and a bare desktop or null image
    // leaves it empty.
    QRect box;
    for (int y = 0; y < screen.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
        for (int x = 0; x < screen.width(); ++x)
            if (line[x] != kDesktop.rgb())
                box |= QRect(x, y, 1, 1);
    }
    return box;
}

// Needs a 32-bit image. A null image also counts 0, so a zero means something only beside a check
// that the window was seen.
int Count(const QImage& screen, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < screen.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
        count += static_cast<int>(std::count(line, line + screen.width(), colour));
    }
    return count;
}

// Screenshots, each asked for once the last has come back, until one shows
// the desktop and something of the given size on it; the last one taken
// otherwise.
QImage WaitForDrawn(QSize size)
{
    QImage screen;
    (void)QTest::qWaitFor(
        [&] {
            screen = Screenshot();
            return !screen.isNull() && screen.pixelColor(0, 0) == kDesktop && Drawn(screen).size() == size;
        },
        20000);
    return screen;
}

TEST(OnWayland, TheProgramShowsItsBodyWithSeeThroughCornersAndNoKeyColour)
{
    ASSERT_FALSE(g_program.isEmpty()) << "the program's path is the first argument";
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without DISPLAY and with the platform named, the program cannot come up on an X server
    // instead.
    env.remove("DISPLAY");
    env.insert("QT_QPA_PLATFORM", "wayland");
    program.setProcessEnvironment(env);
    program.start(g_program, {});
    ASSERT_TRUE(program.waitForStarted());

    const QImage screen = WaitForDrawn(QSize(632, 497));
    const QRect window = Drawn(screen);
    EXPECT_EQ(window.size(), QSize(632, 497));
    EXPECT_EQ(Count(screen, kTeal), 0);
    auto at = [&](int x, int y) { return screen.pixelColor(window.topLeft() + QPoint(x, y)); };
    // Offsets run to (631, 496). The point (621, 486) mirrors (10, 10), since 631 - 10 = 621 and
    // 496 - 10 = 486; both lie outside the arcs, while (22, 22) below is already body.
    for (QPoint corner : {QPoint(0, 0), QPoint(631, 0), QPoint(0, 496), QPoint(631, 496), QPoint(10, 10),
                          QPoint(621, 486), QPoint(30, 2), QPoint(2, 30)})
        EXPECT_EQ(at(corner.x(), corner.y()), kDesktop) << corner.x() << "," << corner.y();
    for (QPoint body : {QPoint(62, 0), QPoint(569, 0), QPoint(0, 248), QPoint(631, 248), QPoint(22, 22),
                        QPoint(609, 474), QPoint(100, 300), QPoint(25, 465)})
        EXPECT_EQ(at(body.x(), body.y()), QColor(Qt::black)) << body.x() << "," << body.y();

    program.kill();
    program.waitForFinished();
}

class Patch : public QWidget {
public:
    Patch(QWidget* parent, const QRect& geometry, const QColor& colour) : QWidget(parent)
    {
        setGeometry(geometry);
        setAutoFillBackground(true);
        paint(colour);
    }
    void paint(const QColor& colour)
    {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, colour);
        setPalette(pal);
        update();
    }
};

TEST(OnWayland, KeyColouredPixelsAreTransparentAlsoWhenAControlPaintsThemLater)
{
    kit::KeyedWindow window(QSize(200, 150), QColor(kTeal));
    EXPECT_EQ(window.keying(), kit::KeyedWindow::Keying::Alpha);
    // The patch covers x 10 to 189 and y 10 to 139, which leaves a 10 pixel margin in the key
    // colour. With that margin see-through, the drawn area is 180 x 130, not 200 x 150.
    new Patch(&window, QRect(10, 10, 180, 130), Qt::black);  // the key colour all around it
    auto* patch = new Patch(&window, QRect(60, 60, 20, 20), Qt::red);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QImage screen = WaitForDrawn(QSize(180, 130));
    const QRect body = Drawn(screen);
    ASSERT_EQ(body.size(), QSize(180, 130)) << "only the black body shows";
    // The red patch starts at (60, 60) of the window, which is (50, 50) of the black body, so (55,
    // 55) lies 5 pixels inside it.
    const QPoint inPatch = body.topLeft() + QPoint(55, 55);
    EXPECT_EQ(screen.pixelColor(inPatch), QColor(Qt::red));

    // Each change shows once the compositor has the window's next frame.
    patch->paint(QColor(kTeal));
    // The desktop must show here, not the black patch underneath. The wait handles events between
    // shots, which lets the repaint happen, and leaves its last shot in screen for the checks
    // below.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            screen = Screenshot();
            return !screen.isNull() && screen.pixelColor(inPatch) == kDesktop;
        },
        10000));
    EXPECT_EQ(screen.pixelColor(inPatch), kDesktop);
    EXPECT_EQ(Count(screen, kTeal), 0);

    patch->paint(Qt::blue);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            screen = Screenshot();
            return !screen.isNull() && screen.pixelColor(inPatch) == QColor(Qt::blue);
        },
        10000));
    EXPECT_EQ(screen.pixelColor(inPatch), QColor(Qt::blue));
}

// Declared last, so that it runs once the windows above have been shown. A GL
// driver that Qt's EGL set-up loads (through libglvnd's vendor library) is
// unloaded again before this process ends, and the sanitizer build's leak
// check can then no longer name what the driver left behind.
TEST(OnWayland, WindowsAreShownWithoutLoadingAGraphicsDriver)
{
    std::string drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* found) {
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            if (name.find("/libEGL_") != std::string::npos || name.find("/libGLX_") != std::string::npos ||
                name.find("_dri.so") != std::string::npos)
                *static_cast<std::string*>(found) += name + " ";
            return 0;
        },
        &drivers);
    EXPECT_EQ(drivers, "");
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // GoogleTest has already taken its own flags out of argv, and QApplication takes Qt's, so
    // argv[1] below is the program's path.
    QApplication app(argc, argv);
    kit::RegisterFonts();
    if (argc > 1)
        g_program = QString::fromLocal8Bit(argv[1]);
    return RUN_ALL_TESTS();
}
