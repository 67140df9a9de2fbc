/*
 * Checks that keys typed after a tool page is left change nothing in that page. The fixture shows
 * the main window and waits until it is active, because the keys are sent to the window and land
 * on whatever holds the focus. For each tool the test opens the page, focuses one control, leaves
 * by a tab and types. Text snapshots of the page, taken just before and after the typing, must be
 * equal.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "app/tform8.h"
#include "kit/controls/flatbutton.h"
#include "kit/controls/stringgrid.h"
#include "kit/controls/tabstrip.h"
#include "scripted_dialogs.h"
#include "ui/page.h"

namespace {

// The main window with its real pages. Keys are typed into the window as the
// keyboard sends them: to whatever control holds the focus.
class PageFocus : public ::testing::Test {
protected:
    PageFocus()
    {
        form.show();
        form.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    void clickTab(int index) { QTest::mouseClick(form.TabSet1, Qt::LeftButton, {}, form.TabSet1->tabRect(index).center()); }
    void clickLauncher(kit::FlatButton* launcher) { QTest::mouseClick(launcher, Qt::LeftButton, {}, QPoint(52, 52)); }
    void type()
    {
        // The keys go to the window's handle, so Qt picks the receiver by focus. Sending them to a
        // widget would name the receiver and prove nothing about where the focus went.
        for (char c : std::string("Axyz 1"))
            QTest::keyClick(form.windowHandle(), c);
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Down, Qt::Key_Right, Qt::Key_Backspace, Qt::Key_Space})
            QTest::keyClick(form.windowHandle(), key);
    }

    // What typing could change in a page's controls.
    static std::string State(const QWidget* page)
    {
        // One line per descendant, its object name and then its value. A grid at column 2, row 3,
        // not being edited and holding "7" adds "2,3,0,7". A widget of none of the kinds below
        // adds its name alone.
        std::string s;
        for (const QWidget* w : page->findChildren<QWidget*>()) {
            s += w->objectName().toStdString() + ":";
            if (auto* edit = qobject_cast<const QLineEdit*>(w))
                s += edit->text().toStdString();
            else if (auto* memo = qobject_cast<const QPlainTextEdit*>(w))
                s += memo->toPlainText().toStdString();
            else if (auto* button = qobject_cast<const QAbstractButton*>(w))
                s += button->isChecked() ? "on" : "off";
            else if (auto* list = qobject_cast<const QListWidget*>(w))
                s += std::to_string(list->count()) + "/" + std::to_string(list->currentRow());
            else if (auto* combo = qobject_cast<const QComboBox*>(w))
                s += std::to_string(combo->count()) + "/" + std::to_string(combo->currentIndex());
            else if (auto* grid = qobject_cast<const kit::StringGrid*>(w))
                s += std::to_string(grid->col()) + "," + std::to_string(grid->row()) + "," +
                     std::to_string(grid->isEditing()) + "," + grid->cell(grid->col(), grid->row());
            s += "\n";
        }
        return s;
    }

    // The controls of a shown page that a click gives the focus.
    static std::vector<QWidget*> Focusable(const QWidget* page)
    {
        std::vector<QWidget*> out;
        // The page must be on screen, as isVisible() is false for the children of a hidden one.
        // StrongFocus contains the ClickFocus bit and passes; TabFocus alone does not. A control
        // with a focus proxy hands the focus on, so focusByClick could never find it focused.
        for (QWidget* w : page->findChildren<QWidget*>())
            if (w->isVisible() && (w->focusPolicy() & Qt::ClickFocus) && !w->focusProxy() && w->isEnabled())
                out.push_back(w);
        return out;
    }

    void focusByClick(QWidget* control)
    {
        QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
        // A click need not leave the focus on the control itself; then it is given directly, with
        // the same reason.
        if (QApplication::focusWidget() != control)
            control->setFocus(Qt::MouseFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), control);
    }

    void expectFocusNotHidden()
    {
        // No focus at all fails too: the keys would then reach no control, and the comparison of
        // snapshots would prove nothing.
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_TRUE(focus->isVisible()) << focus->objectName().toStdString() << " of "
                                        << (focus->parentWidget() ? focus->parentWidget()->objectName().toStdString() : "");
    }

    // Declared before the form, which is built with it, so it is made first and destroyed last.
    testing_support::ScriptedDialogs dialogs;
    TForm8 form{dialogs};
};

struct Tool {
    const char* name;
    int tab;
    // Pointers to members let one constant table serve the fresh form that each test gets.
    kit::FlatButton* TForm8::*launcher;
    ui::Page* TForm8::*page;
};
const Tool kTools[] = {
    {"Glyphon", 1, &TForm8::SpeedButton3, &TForm8::PNChar},
    {"Dotlin", 2, &TForm8::SpeedButton5, &TForm8::PNDotlin},
    {"Pixmora", 3, &TForm8::SpeedButton4, &TForm8::PNPixmora},
    {"Utils", 4, &TForm8::SpeedButton1, &TForm8::PNUtils},
    {"Bitrune", 5, &TForm8::SpeedButton2, &TForm8::PNBitrune},
};

// Each focusable control of each page: given the focus, then its page left by
// a tab (another tool's, or "Start" and on through a launcher); the keys typed
// afterwards reach no hidden control.
TEST_F(PageFocus, KeysNeverReachAControlOfAHiddenPage)
{
    for (size_t t = 0; t < std::size(kTools); ++t) {
        const Tool& tool = kTools[t];
        // The next tool in the table, wrapping at the end: for Bitrune, index 4, (4 + 1) % 5 is 0,
        // Glyphon.
        const Tool& other = kTools[(t + 1) % std::size(kTools)];
        ui::Page* page = form.*tool.page;
        clickTab(0);
        clickLauncher(form.*tool.launcher);
        const std::vector<QWidget*> controls = Focusable(page);
        EXPECT_FALSE(controls.empty()) << tool.name;
        for (QWidget* control : controls) {
            SCOPED_TRACE(std::string(tool.name) + " " + control->metaObject()->className() + " " +
                         control->objectName().toStdString());
            for (bool byStart : {false, true}) {
                clickTab(tool.tab);
                ASSERT_TRUE(page->isVisible());
                focusByClick(control);
                // An ASSERT inside focusByClick ends only that function, so the test must ask and
                // stop itself.
                if (HasFatalFailure())
                    return;
                clickTab(byStart ? 0 : other.tab);
                // Taken after the page is left, so that changes made by the focusing click or by
                // leaving do not count as typing.
                const std::string before = State(page);
                type();
                expectFocusNotHidden();
                if (byStart) {
                    // The page under test stays hidden here as well, now behind the page the
                    // launcher opened, so the one snapshot covers both rounds of typing.
                    clickLauncher(form.*other.launcher);
                    type();
                    expectFocusNotHidden();
                }
                EXPECT_EQ(State(page), before);
            }
        }
    }
}

}  // namespace
