/*
 * Checks the about window first alone and then as the main window opens it. The first three tests
 * build it without showing it and compare its labels, places, fonts and colours with fixed values.
 * The others click the logo of a real main window, which gets the about window through a callback,
 * and follow it through showing, hiding, showing again and the closing of the main window. The
 * fixture's counter and guarded pointer tell whether the same window was used again.
 */
#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include "app/tfabout.h"
#include "app/tform8.h"
#include "kit/controls/flatbutton.h"
#include "kit/controls/label.h"
#include "kit/controls/picture.h"
#include "scripted_dialogs.h"
#include "ui/page.h"

namespace {

// Text colour of every second row of the facts table.
const QColor kGreen(0, 128, 0);

TEST(AboutWindow, FactsTableHasItsTextsPlacesAndColours)
{
    Tfabout about;
    struct Row {
        const char* caption;
        const char* captionName;
        const char* value;
        const char* valueName;
        int top;
    };
    // The free rows carry our own values; the others are the product's fixed facts.
    const Row rows[] = {
        {"Manufacturer", "Label6", "ORVEX", "Label7", 164},
        {"Product name", "Label8", "Tessaro", "Label9", 196},
        {"Code name", "Label10", "Fivetile", "Label11", 212},
        {"Major version", "Label12", "2008", "Label13", 228},
        {"Build", "Label14", "101 (1.0.0.1)", "__build__", 260},
        {"Interface version", "Label16", "1.0  (1.0.0.0)", "__iver__", 276},
        {"Core Version", "Label18", "0.0 (none)", "__cver__", 292},
        {"Date of Build", "Label20", "20.5.2008", "__dbuild__", 308},
        {"Developed by", "Label22", "The Tessaro developers", "Label23", 340},
        {"Designed by", "Label24", "The Tessaro developers", "Label25", 356},
        {"Data Pack created by", "Label26", "The Tessaro developers", "Label27", 372},
        {"Licence", "Label28", "MIT License", "Label29", 399},
        {"Libs", "Label30", "Qt 6, libjpeg-turbo", "Label31", 415},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].caption);
        // The labels are found by object name, so renaming one in the window makes this lookup
        // return null.
        auto* caption = about.findChild<kit::Label*>(rows[i].captionName);
        auto* value = about.findChild<kit::Label*>(rows[i].valueName);
        ASSERT_TRUE(caption && value);
        EXPECT_EQ(caption->text(), rows[i].caption);
        EXPECT_EQ(value->text(), rows[i].value);
        EXPECT_EQ(caption->pos(), QPoint(167, rows[i].top));
        EXPECT_EQ(value->pos(), QPoint(301, rows[i].top));
        EXPECT_TRUE(caption->font().bold());
        EXPECT_FALSE(value->font().bold());
        // The colour follows the row's index, not its height: the wider step from 164 to 196 skips
        // no colour. Row 0, "Manufacturer", is white and row 1, "Product name", is green.
        const QColor color = i % 2 == 0 ? QColor(Qt::white) : kGreen;
        EXPECT_EQ(caption->textColor(), color);
        EXPECT_EQ(value->textColor(), color);
        // A free value must stay one short line inside the body.
        EXPECT_LT(value->x() + value->width(), 500);
    }
}

TEST(AboutWindow, HeaderWordsFollowEachOtherByTheirMeasuredWidths)
{
    Tfabout about;
    // In their order on the screen, which is not the order of their numbers.
    const kit::Label* words[] = {about.Label3, about.Label4, about.Label5, about.Label1};
    const char* texts[] = {"Orvex", "Tessaro", "2008", "About program"};
    EXPECT_EQ(about.Label3->pos(), QPoint(61, 18));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(words[i]->text(), texts[i]);
        EXPECT_EQ(words[i]->y(), 18);
        // Each width is measured in the label's own font, as the bold "Tessaro" would not fit a
        // width taken from the regular one.
        EXPECT_EQ(words[i]->width(), words[i]->fontMetrics().horizontalAdvance(texts[i])) << texts[i];
        if (i > 0) {
            // Each word starts 6 pixels after the end of the one before. With a first word 40
            // pixels wide, the second would start at 61 + 40 + 6 = 107.
            EXPECT_EQ(words[i]->x(), words[i - 1]->x() + words[i - 1]->width() + 6) << texts[i];
        }
    }
    EXPECT_TRUE(about.Label4->font().bold());
    EXPECT_FALSE(about.Label3->font().bold());
    EXPECT_EQ(about.Label2->text(), "Information about this program");
    EXPECT_EQ(about.Label2->pos(), QPoint(15, 64));
}

TEST(AboutWindow, FrameMatchesTheMainWindowsLook)
{
    Tfabout about;
    EXPECT_EQ(about.size(), QSize(522, 522));
    EXPECT_EQ(about.keyColor(), QColor(166, 202, 240));
    EXPECT_TRUE(about.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(about.windowType(), Qt::Window) << "an independent window, not a tool window kept above the main one";
    EXPECT_EQ(about.Image1->geometry(), QRect(-1, 56, 433, 86));
    EXPECT_EQ(about.Image2->geometry(), QRect(61, 500, 396, 22));
    EXPECT_EQ(about.SpeedButton1->geometry(), QRect(378, 500, 77, 22));
    EXPECT_EQ(about.SpeedButton1->caption(), "Close");
    EXPECT_FALSE(about.isVisible()) << "created hidden";
}

// The about window opened from the main window's logo, as the program wires them.
class AboutFromMainWindow : public ::testing::Test {
protected:
    AboutFromMainWindow()
        : form(dialogs, [](QWidget* parent, kit::Dialogs&) {
              // Five plain pages take the place of the real tools, which these tests do not open.
              // They get the form's parent widget, which owns them under Qt's rules.
              return ToolPages{new ui::Page(parent), new ui::Page(parent), new ui::Page(parent), new ui::Page(parent),
                               new ui::Page(parent)};
          })
    {
        // Made at the first click on the logo, as the program does.
        form.setAboutWindow([this] {
            // Counts the calls, so a test can tell a window shown again from one made anew.
            ++made;
            about = new Tfabout;
            about->setMainWindow(&form);
            return about.data();
        });
        form.show();
        form.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    // Runs before the members are destroyed, so the about window goes while the form it was given
    // still exists. If the logo was never clicked the pointer is null and nothing is deleted.
    ~AboutFromMainWindow() override { delete about; }

    void clickLogo() { QTest::mouseClick(form.Image5, Qt::LeftButton, {}, QPoint(80, 24)); }
    int aboutWindows() const
    {
        int count = 0;
        // The list holds hidden top-level windows as well, so visibility is tested too; each match
        // adds 1.
        for (QWidget* widget : QApplication::topLevelWidgets())
            count += qobject_cast<Tfabout*>(widget) != nullptr && widget->isVisible();
        return count;
    }

    testing_support::ScriptedDialogs dialogs;
    TForm8 form;
    // Becomes null by itself if the window is destroyed, which is how a test tells hidden from
    // deleted.
    QPointer<Tfabout> about;
    int made = 0;
};

TEST_F(AboutFromMainWindow, LogoShowsOneWindowCentredActiveAndNotModal)
{
    EXPECT_EQ(made, 0) << "nothing of it is made before the logo is clicked";
    clickLogo();
    ASSERT_TRUE(about->isVisible());
    EXPECT_TRUE(QTest::qWaitForWindowActive(about));
    // The size of the whole virtual desktop, which spans all screens when there are several, not
    // of the primary screen alone.
    const QSize desktop = QGuiApplication::primaryScreen()->virtualGeometry().size();
    EXPECT_EQ(about->pos(), kit::CenterOnDesktop(QSize(522, 522), desktop));
    EXPECT_FALSE(about->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // The main window stays usable, and a second click gives no second window.
    form.activateWindow();
    // The main window must be active before the next clicks; otherwise the about window could
    // still be in front from its first showing and the last check would pass without them.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
    clickLogo();
    clickLogo();
    EXPECT_EQ(aboutWindows(), 1);
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(QTest::qWaitForWindowActive(about)) << "the second click brings it back to the front";
}

TEST_F(AboutFromMainWindow, CloseHidesKeepsThePlaceAndGivesActivationBack)
{
    clickLogo();
    EXPECT_TRUE(QTest::qWaitForWindowActive(about));
    // Nothing in the program moves it; a place other than the centre shows
    // whether a later showing centres it again.
    about->move(40, 30);

    // The middle of the 77 by 22 button: 77 / 2 gives 38 and 22 / 2 gives 11.
    QTest::mouseClick(about->SpeedButton1, Qt::LeftButton, {}, QPoint(38, 11));
    ASSERT_FALSE(about.isNull()) << "closing hides, it does not destroy";
    EXPECT_FALSE(about->isVisible());
    // Hiding the active window must hand activation to the main one, not leave the program without
    // an active window.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form));

    clickLogo();
    EXPECT_TRUE(about->isVisible());
    // Only the first showing centres the window; later ones keep the place it was left at.
    EXPECT_EQ(about->pos(), QPoint(40, 30));
    EXPECT_EQ(about->__iver__->text(), "1.0  (1.0.0.0)") << "same contents";
    EXPECT_EQ(aboutWindows(), 1);

    // A close request from outside (the window manager) hides it the same way.
    about->close();
    EXPECT_FALSE(about->isVisible());
    // Closing the about window must not end the program or hide the main window.
    EXPECT_TRUE(form.isVisible());
}

TEST_F(AboutFromMainWindow, MainWindowCloseTakesTheAboutWindowWithIt)
{
    clickLogo();
    // Without this the last check would also pass for a window that had never been shown.
    ASSERT_TRUE(about->isVisible());
    QTest::mouseClick(form.TtaT, Qt::LeftButton, {}, QPoint(38, 11));
    EXPECT_FALSE(form.isVisible());
    // Both are top-level windows, and Qt does not hide one merely because the other is hidden, so
    // this needs a check of its own.
    EXPECT_FALSE(about->isVisible());
}

}  // namespace
