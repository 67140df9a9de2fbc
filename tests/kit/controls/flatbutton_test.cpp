/*
 * Drives kit::FlatButton with simulated mouse and key events and checks two outputs: the clicked
 * signal, counted by a QSignalSpy, and the pixels it paints, read from images. The input tests
 * place the button in a shown host window, since focus and key delivery need one. The painting
 * tests use a parentless button that is never shown and render it to an image after each change of
 * state.
 */
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "kit/window/colors.h"
#include "kit/controls/flatbutton.h"

namespace {

TEST(FlatButton, ActsOnLeftReleaseInside)
{
    QWidget host;
    auto* button = new kit::FlatButton(&host);
    button->setGeometry(0, 0, 77, 22);
    host.show();
    QSignalSpy clicks(button, &kit::FlatButton::clicked);

    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicks.count(), 0) << "nothing happens on the press";
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicks.count(), 1);

    // The spy's count is cumulative, so it must stay at 1 here. The release at x = 200 lies beyond
    // the button's 77 pixels.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(200, 10));
    EXPECT_EQ(clicks.count(), 1) << "released outside";

    QTest::mouseClick(button, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicks.count(), 1) << "right button";
}

TEST(FlatButton, NeverTakesFocusAndHasNoShortcut)
{
    QWidget host;
    auto* edit = new QWidget(&host);
    edit->setFocusPolicy(Qt::StrongFocus);
    auto* button = new kit::FlatButton(&host);
    // In a stock Qt button the ampersand would make Alt+O a shortcut; the key click on the host
    // below checks that it does not here.
    button->setCaption("&Open");
    button->setGeometry(0, 30, 77, 22);
    host.show();
    edit->setFocus();
    QSignalSpy clicks(button, &kit::FlatButton::clicked);

    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_FALSE(button->hasFocus());
    QTest::keyClick(&host, Qt::Key_O, Qt::AltModifier);
    QTest::keyClick(edit, Qt::Key_Space);
    EXPECT_EQ(clicks.count(), 1) << "no key is bound to a flat button";
}

TEST(FlatButton, EdgeOnlyWhileHotOrDown)
{
    kit::FlatButton button;
    button.resize(40, 20);
    const QColor light = kit::SystemColor(20);
    const QColor shadow = kit::SystemColor(16);
    // DrawChildren alone leaves out the window background, so a pixel the button does not paint
    // keeps the transparent fill and reads as alpha 0.
    auto topLeft = [&] {
        QImage img(button.size(), QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        button.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
        return img.pixelColor(0, 0);
    };
    EXPECT_EQ(topLeft().alpha(), 0) << "no frame or fill at rest";
    button.setAttribute(Qt::WA_UnderMouse, true);
    EXPECT_EQ(topLeft().rgb(), light.rgb()) << "raised while the pointer is over it";
    // The hover attribute is still set, so this also checks that the pressed look wins over the
    // raised one.
    button.setDown(true);
    EXPECT_EQ(topLeft().rgb(), shadow.rgb()) << "sunken while pressed";
}

TEST(FlatButton, GlyphCornerColourIsTransparent)
{
    // RGB32 holds no alpha, so transparency in the result can come only from the conversion.
    // Comparing with qRgb also checks that the red pixel is fully opaque.
    QImage glyph(3, 3, QImage::Format_RGB32);
    glyph.fill(Qt::black);
    glyph.setPixel(1, 1, qRgb(255, 0, 0));
    const QImage out = kit::TransparentByCorner(glyph);
    EXPECT_EQ(qAlpha(out.pixel(0, 0)), 0);
    EXPECT_EQ(out.pixel(1, 1), qRgb(255, 0, 0));
}

}  // namespace

namespace {

// A disabled button shows its picture in grey, half as contrasted and lifted
// by a quarter, whenever the picture was set and however often it changed.
TEST(FlatButton, ADisabledButtonShowsItsPictureInGrey)
{
    auto picture = [](QRgb colour) {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(colour);
        image.setPixel(0, 7, qRgb(255, 0, 255));  // the transparent colour
        return image;
    };
    auto centre = [](kit::FlatButton& button) {
        const QImage shown = button.grab().toImage().convertToFormat(QImage::Format_RGB32);
        return shown.pixel(shown.width() / 2, shown.height() / 2);
    };
    // Integer arithmetic: (200, 40, 40) has a qGray of 95, and 95 / 2 + 64 gives 111; (20, 220,
    // 90) has 130 and gives 129.
    auto grey = [](QRgb colour) {
        const int g = qGray(colour) / 2 + 64;
        return qRgb(g, g, g);
    };
    kit::FlatButton button;
    button.setGeometry(0, 0, 20, 20);
    button.setGlyph(picture(qRgb(200, 40, 40)));
    EXPECT_EQ(centre(button), qRgb(200, 40, 40));
    button.setEnabled(false);
    EXPECT_EQ(centre(button), grey(qRgb(200, 40, 40)));
    button.setGlyph(picture(qRgb(20, 220, 90)));
    EXPECT_EQ(centre(button), grey(qRgb(20, 220, 90))) << "a picture set while disabled";
    // The colour must come back without another setGlyph, so the grey version may not replace the
    // picture that was set.
    button.setEnabled(true);
    EXPECT_EQ(centre(button), qRgb(20, 220, 90));
}

}  // namespace
