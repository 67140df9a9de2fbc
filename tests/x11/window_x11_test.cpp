#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QCursor>
#include <gtest/gtest.h>

#include "app/tform8.h"
#include "kit/controls/flatbutton.h"
#include "kit/controls/label.h"
#include "kit/controls/tabstrip.h"
#include "kit/text/fonts.h"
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
    const auto paint = x11_testing::ColourPatch(&form);
    paint(QColor(0, 128, 128));
    EXPECT_EQ(at(Screen(), 310, 310), kDesktop);
    paint(Qt::red);
    EXPECT_EQ(at(Screen(), 310, 310), QColor(Qt::red));
}

// Every text of the main window and the start page, read where the user meets
// it: each tab answers a click on itself; each label and caption shows whole
// and is what the pointer finds at its place; each launcher's hint shows as
// the tooltip when the pointer rests on it, and a click there opens its page.
TEST_F(MainWindowOnX, TextsAndLaunchersAsTheUserMeetsThem)
{
    EXPECT_EQ(form.TabSet1->tabs(),
              QStringList({"Start", "Glyphon", "DotlinProccessing", "Pixmora", "Utils", "Bitrune"}));
    for (int i = 0; i < form.TabSet1->tabs().size(); ++i)
        EXPECT_EQ(form.TabSet1->tabAt(form.TabSet1->tabRect(i).center()), i) << "tab " << i << " on show";

    // Tooltips show over the active window only, as the user's pointer finds it.
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

    enum What { Text, Caption, Hint };
    const struct {
        const char* control;
        What what;
        QString text;
        int page = 0;  // the tab a launcher opens
    } cases[] = {
        {"Label3", Text, "Choise progam:"},
        {"Label8", Text, "Welcome to Tessaro"},
        {"Label9", Text,
         "This program include programs: Glyphon, DotlinProcessing,  Pixmora,  Spinzo (game), Bitrune. "},
        {"TtaT", Caption, "Close"},
        {"SpeedButton3", Hint, "Glyphon 2008", 1},
        {"SpeedButton4", Hint, "Pixmora", 3},
        {"SpeedButton1", Hint, "Small Utilities", 4},
        {"SpeedButton2", Hint, "Bitrune 3", 5},
        {"SpeedButton5", Hint, "Dotlin Processing 2008", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        auto* control = form.findChild<QWidget*>(c.control);
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(control->isVisible());
        const QRect inWindow(control->mapTo(&form, QPoint()), control->size());
        EXPECT_TRUE(form.rect().contains(inWindow)) << "wholly inside the window";
        const QWidget* found = form.childAt(inWindow.center());
        EXPECT_TRUE(found == control || control->isAncestorOf(found)) << "nothing covers it";
        switch (c.what) {
        case Text: {
            auto* label = qobject_cast<kit::Label*>(control);
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->text(), c.text);
            // On one row it fits its width; wrapped, its rows fit its height.
            const QFontMetrics metrics = label->fontMetrics();
            if (metrics.horizontalAdvance(c.text) > label->width()) {
                const QRect needed = metrics.boundingRect(QRect(0, 0, label->width(), 1000), Qt::TextWordWrap, c.text);
                EXPECT_LE(needed.height(), label->height()) << "no row of it cut off";
            }
            break;
        }
        case Caption:
            EXPECT_EQ(qobject_cast<kit::FlatButton*>(control)->caption(), c.text);
            break;
        case Hint:
            QCursor::setPos(control->mapToGlobal(control->rect().center()));
            EXPECT_TRUE(QTest::qWaitFor([&] { return QToolTip::isVisible() && QToolTip::text() == c.text; }, 5000))
                << "tooltip reads \"" << QToolTip::text().toStdString() << "\"";
            QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, control->rect().center());
            EXPECT_TRUE(QTest::qWaitFor([&] { return form.TabSet1->tabIndex() == c.page; }, 5000))
                << "the launcher opened tab " << form.TabSet1->tabIndex();
            QTest::mouseClick(form.TabSet1, Qt::LeftButton, Qt::NoModifier, form.TabSet1->tabRect(0).center());
            ASSERT_TRUE(QTest::qWaitFor([&] { return form.TabSet1->tabIndex() == 0 && control->isVisible(); }, 5000))
                << "back to the start page";
            break;
        }
    }
    QCursor::setPos(0, 0);
}

TEST_F(MainWindowOnX, ACloseRequestEndsTheEventLoopWithExitCodeZero)
{
    QTimer::singleShot(50, [&] { XSendDeleteWindow(form.winId()); });
    QTimer::singleShot(10000, [] { QCoreApplication::exit(99); });  // in case nothing ends it
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(form.isVisible());
}

}  // namespace
