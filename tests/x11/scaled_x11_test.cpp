// Both windows on a scaled screen (QT_SCALE_FACTOR or QT_SCREEN_SCALE_FACTORS,
// set by the test's entry): every device pixel of the body is covered, the
// corners show the desktop, the key colours never reach the screen, and the
// windows sit at the centre to within a device pixel.
#include <QApplication>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

#include "app/tfabout.h"
#include "app/tform8.h"
#include "kit/controls/flatbutton.h"
#include "kit/controls/picture.h"
#include "../support/scripted_dialogs.h"
#include "desktop.h"

namespace {

using x11_testing::Backdrop;
using x11_testing::kDesktop;

const QRgb kKeys[] = {qRgb(0, 128, 128), qRgb(166, 202, 240)};

// The whole screen in device pixels.
QImage DeviceScreen()
{
    QImage shot = x11_testing::Screen().convertToFormat(QImage::Format_RGB32);
    shot.setDevicePixelRatio(1);
    return shot;
}

int KeyPixels(const QImage& screen)
{
    int count = 0;
    for (int y = 0; y < screen.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
        for (int x = 0; x < screen.width(); ++x)
            count += line[x] == kKeys[0] || line[x] == kKeys[1];
    }
    return count;
}

// Checks a window's device-pixel box on the screen: its corners show the
// desktop, the middle of each edge is covered to the last device pixel, and
// the body's black shows where the given window points lie.
void ExpectCoveredBox(const QImage& screen, const QRect& box, std::initializer_list<QPoint> blackPoints, qreal scale)
{
    const QPoint corners[] = {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()};
    for (QPoint p : corners)
        EXPECT_EQ(screen.pixelColor(p), kDesktop) << "corner " << p.x() << "," << p.y();
    const QPoint edges[] = {{box.left(), box.center().y()},
                            {box.right(), box.center().y()},
                            {box.center().x(), box.top()},
                            {box.center().x(), box.bottom()}};
    for (QPoint p : edges)
        EXPECT_NE(screen.pixelColor(p), kDesktop) << "edge " << p.x() << "," << p.y();
    for (QPoint p : blackPoints) {
        const QPoint device = box.topLeft() + QPoint(qRound(p.x() * scale), qRound(p.y() * scale));
        EXPECT_EQ(screen.pixelColor(device), QColor(Qt::black)) << p.x() << "," << p.y();
    }
    // Just outside the box the desktop shows.
    EXPECT_EQ(screen.pixelColor(box.left() - 1, box.center().y()), kDesktop);
    EXPECT_EQ(screen.pixelColor(box.right() + 1, box.center().y()), kDesktop);
    EXPECT_EQ(screen.pixelColor(box.center().x(), box.bottom() + 1), kDesktop);
}

// Where a window lies on the screen in device pixels: the bounding box of what
// is not desktop along the row and the column through a point of its body
// that run through to its edges.
QRect FoundBox(const QImage& screen, QPoint inside)
{
    int left = inside.x(), right = inside.x(), top = inside.y(), bottom = inside.y();
    while (left > 0 && screen.pixelColor(left - 1, inside.y()) != kDesktop)
        --left;
    while (right + 1 < screen.width() && screen.pixelColor(right + 1, inside.y()) != kDesktop)
        ++right;
    while (top > 0 && screen.pixelColor(inside.x(), top - 1) != kDesktop)
        --top;
    while (bottom + 1 < screen.height() && screen.pixelColor(inside.x(), bottom + 1) != kDesktop)
        ++bottom;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

class ScaledScreen : public ::testing::Test {
protected:
    ScaledScreen()
    {
        about.setMainWindow(&form);
        form.setAboutWindow(&about);
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    qreal scale() const { return form.devicePixelRatioF(); }
    QSize deviceSize(QSize logical) const
    {
        return QSize(qRound(logical.width() * scale()), qRound(logical.height() * scale()));
    }
    // The device-pixel box a window of this size takes when centred.
    QRect centred(QSize logical, const QImage& screen) const
    {
        const QSize size = deviceSize(logical);
        const QPoint centre((screen.width() - size.width()) / 2, (screen.height() - size.height()) / 2);
        return QRect(centre, size);
    }
    // The main window's box, found along its banner row and its middle column.
    QRect mainBox(const QImage& screen) const
    {
        return FoundBox(screen, centred(QSize(632, 497), screen).topLeft() + QPoint(316, 100) * scale());
    }
    void expectCentredWithinADevicePixel(const QRect& found, const QRect& centred) const
    {
        EXPECT_EQ(found.size(), centred.size());
        EXPECT_LE(std::abs(found.x() - centred.x()), 1) << found.x() << " vs " << centred.x();
        EXPECT_LE(std::abs(found.y() - centred.y()), 1) << found.y() << " vs " << centred.y();
    }

    Backdrop backdrop;
    testing_support::ScriptedDialogs dialogs;
    TForm8 form{dialogs};
    Tfabout about;
};

TEST_F(ScaledScreen, MainWindowIsCoveredToItsLastDevicePixelWithSeeThroughCornersAndNoKeyColour)
{
    ASSERT_GT(scale(), 1.0) << "run with a scale factor";
    const QImage screen = DeviceScreen();
    EXPECT_EQ(KeyPixels(screen), 0);
    const QRect box = centred(QSize(632, 497), screen);
    const QRect found = mainBox(screen);
    expectCentredWithinADevicePixel(found, box);
    ExpectCoveredBox(screen, found,
                     {QPoint(62, 0), QPoint(569, 0), QPoint(0, 248), QPoint(631, 248), QPoint(22, 22),
                      QPoint(609, 474), QPoint(100, 300), QPoint(25, 465)},
                     scale());
    for (QPoint corner : {QPoint(10, 10), QPoint(621, 486), QPoint(30, 2), QPoint(2, 30)})
        EXPECT_EQ(screen.pixelColor(found.topLeft() + corner * scale()), kDesktop) << corner.x() << "," << corner.y();
}

TEST_F(ScaledScreen, MainWindowsOutlineMadeAheadIsWhatItRendersAtThisScale)
{
    const kit::OpacityMap rendered = form.outlineOpacity();
    const kit::OpacityMap ahead = TForm8::OutlineOpacity(scale());
    EXPECT_EQ(ahead.marks, rendered.marks);
    EXPECT_EQ(ahead.region, rendered.region);
}

TEST_F(ScaledScreen, AboutWindowLikewiseAndNoKeyColourWithBothWindowsOpen)
{
    QTest::mouseClick(form.Image5, Qt::LeftButton, {}, QPoint(80, 24));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    EXPECT_EQ(KeyPixels(DeviceScreen()), 0) << "the about window over the main window";

    // The main window out of the way, so that the desktop lies behind the
    // about window's corners.
    form.move(0, QGuiApplication::primaryScreen()->geometry().height() - 20);
    const QImage screen = DeviceScreen();
    EXPECT_EQ(KeyPixels(screen), 0);
    const QRect box = centred(QSize(522, 522), screen);
    const QRect found = FoundBox(screen, box.center());
    expectCentredWithinADevicePixel(found, box);
    ExpectCoveredBox(screen, found,
                     {QPoint(65, 0), QPoint(456, 0), QPoint(521, 261), QPoint(23, 23), QPoint(498, 498),
                      QPoint(100, 300)},
                     scale());
}

TEST_F(ScaledScreen, AControlPaintedInTheKeyColourBecomesSeeThroughAndComesBack)
{
    const auto paint = x11_testing::ColourPatch(&form);
    auto at = [&](const QImage& screen) { return screen.pixelColor(mainBox(screen).topLeft() + QPoint(310, 310) * scale()); };
    paint(QColor(0, 128, 128));
    EXPECT_EQ(at(DeviceScreen()), kDesktop);
    paint(Qt::red);
    EXPECT_EQ(at(DeviceScreen()), QColor(Qt::red));
}

}  // namespace
