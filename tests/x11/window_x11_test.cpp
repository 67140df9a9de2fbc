#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/tform8.h"
#include "kit/fonts.h"
#include "../support/scripted_dialogs.h"
#include "desktop.h"
#include "xhelpers.h"

namespace {

using x11_testing::Backdrop;
using x11_testing::kDesktop;
using x11_testing::Screen;

class MainWindowOnX : public ::testing::Test {
protected:
    MainWindowOnX()
    {
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    QColor at(const QImage& screen, int x, int y) const { return screen.pixelColor(origin + QPoint(x, y)); }

    Backdrop backdrop;
    testing_support::ScriptedDialogs dialogs;
    TForm8 form{dialogs};
    const QPoint origin{196, 135};  // the centre of a 1024 x 768 desktop
};

TEST_F(MainWindowOnX, SitsAtTheCentreAsABlackRoundedBodyWithSeeThroughCorners)
{
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(1024, 768));
    const QImage screen = Screen();

    // Outside the rounded outline the desktop shows, at all four corners.
    for (QPoint corner : {QPoint(0, 0), QPoint(631, 0), QPoint(0, 496), QPoint(631, 496), QPoint(10, 10),
                          QPoint(621, 486), QPoint(30, 2), QPoint(2, 30)})
        EXPECT_EQ(at(screen, corner.x(), corner.y()), kDesktop) << corner.x() << "," << corner.y();
    // The body, its straight edges and the inside of the corner arcs are black.
    for (QPoint body : {QPoint(62, 0), QPoint(569, 0), QPoint(0, 248), QPoint(631, 248), 
                        QPoint(22, 22), QPoint(609, 474), QPoint(100, 300), QPoint(25, 465)})
        EXPECT_EQ(at(screen, body.x(), body.y()), QColor(Qt::black)) << body.x() << "," << body.y();
    // Nothing of the window outside its 632 x 497 box.
    EXPECT_EQ(at(screen, -1, 248), kDesktop);
    EXPECT_EQ(at(screen, 632, 248), kDesktop);
    EXPECT_EQ(at(screen, 316, 497), kDesktop);
    // The banner's green strip starts at the window's left edge.
    EXPECT_EQ(at(screen, 0, 90).red(), 0);
    EXPECT_GT(at(screen, 0, 90).green(), 60);
}

TEST_F(MainWindowOnX, TitleIsExactlyTheProgramTitle)
{
    EXPECT_EQ(XWindowName(form.winId()), "Orvex Tessaro") << "nothing appended to it";
}

TEST_F(MainWindowOnX, AControlPaintedInTheKeyColourBecomesSeeThroughAndComesBack)
{
    auto* patch = new QWidget(&form);
    patch->setGeometry(300, 300, 20, 20);
    patch->setAutoFillBackground(true);
    auto paint = [&](const QColor& color) {
        QPalette pal = patch->palette();
        pal.setColor(QPalette::Window, color);
        patch->setPalette(pal);
        patch->show();
        patch->update();
    };
    paint(QColor(0, 128, 128));
    EXPECT_EQ(at(Screen(), 310, 310), kDesktop);
    paint(Qt::red);
    EXPECT_EQ(at(Screen(), 310, 310), QColor(Qt::red));
}

TEST_F(MainWindowOnX, ACloseRequestEndsTheEventLoopWithExitCodeZero)
{
    QTimer::singleShot(50, [&] { XSendDeleteWindow(form.winId()); });
    QTimer::singleShot(10000, [] { QCoreApplication::exit(99); });  // in case nothing ends it
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(form.isVisible());
}

}  // namespace
