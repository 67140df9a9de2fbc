/*
 * Tests a colour page inside the real main window, with mouse clicks and key strokes sent to its
 * controls. A test enters the page by a tab or a button, which copies the panel's two colours into
 * the shown boxes, and then changes a colour through typed text or a scripted colour dialog.
 * Results are read back from the panel's values, the boxes, the painted pixels and the window's
 * visible region. Colours are 32-bit integers with red in the lowest byte, and negative values
 * such as -16777201 name system colours.
 */
#include <QApplication>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include "app/tform8.h"
#include "kit/window/colors.h"
#include "kit/controls/edit.h"
#include "kit/controls/flatbutton.h"
#include "kit/controls/groupbox.h"
#include "kit/controls/panel.h"
#include "kit/controls/sheetcontrol.h"
#include "kit/controls/tabstrip.h"
#include "scripted_dialogs.h"
#include "ui/utilspage.h"

namespace {

using testing_support::ScriptedDialogs;

// As 32 bits this is $FF00000F: the low byte holds 15, the number passed to kit::SystemColor
// further down.
constexpr std::int32_t kButtonFace = -16777201;

// A left click at a point of `top`, delivered to the control that lies there.
void ClickAt(QWidget* top, QPoint pos)
{
    // Takes the child that really lies at the point, so a covering control would get the click.
    // The position is then converted to that child's own coordinates.
    QWidget* target = top->childAt(pos);
    ASSERT_NE(target, nullptr) << "nothing at " << pos.x() << "," << pos.y();
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(top, pos));
}

void Click(QWidget* control) { QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center()); }

// The colour a widget paints at a point (its own coordinates).
QColor Painted(QWidget* widget, QPoint pos)
{
    return widget->grab().toImage().pixelColor(pos);
}

// The main window with the real pages, shown, at the start page.
class UtilsInWindow : public ::testing::Test {
protected:
    // The dialogs member is declared before the form, so it exists when the form receives it. Key
    // tests rely on focus, which needs an active window; EXPECT is used because gtest's ASSERT
    // macros cannot return from a constructor.
    UtilsInWindow() : form(dialogs)
    {
        form.show();
        form.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        page = form.findChild<ui::UtilsPage*>("PNUtils");
    }
    void clickTab(int index)
    {
        QTest::mouseClick(form.TabSet1, Qt::LeftButton, {}, form.TabSet1->tabRect(index).center());
    }
    // Types a whole new text into the manual value box and presses Apply.
    void apply(const QString& text)
    {
        page->Edit2->setFocus();
        page->Edit2->selectAll();
        // The Backspace empties the box even when the new text is empty, as keyClicks would then
        // send nothing and the old text would stay.
        QTest::keyClick(page->Edit2, Qt::Key_Backspace);
        QTest::keyClicks(page->Edit2, text);
        Click(page->SpeedButton8);
    }
    QString edit3() const { return page->Edit3->text(); }
    QString edit4() const { return page->Edit4->text(); }

    ScriptedDialogs dialogs;
    TForm8 form;
    ui::UtilsPage* page = nullptr;
};

// The shown boxes are filled on entry, not by Apply. So after red (255) is applied the box still
// reads -16777201, until another tab has been chosen and the page is entered again. BG and FT
// decide which of the two colours Apply changes.
TEST_F(UtilsInWindow, EnteringShowsThePanelColoursWhichCatchUpOnlyOnTheNextEntry)
{
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(edit3(), "");
    Click(form.SpeedButton1);
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(edit3(), "-16777201");
    EXPECT_EQ(edit4(), "255");
    EXPECT_EQ(page->Edit2->text(), "$00000000");
    EXPECT_TRUE(page->BG->isChecked());

    apply("$000000FF");
    EXPECT_EQ(page->Panel1->colorValue(), 255);
    EXPECT_EQ(Painted(page->Panel1, QPoint(5, 5)), QColor(255, 0, 0)) << "the panel turns red";
    EXPECT_EQ(edit3(), "-16777201") << "Apply leaves the shown value";

    Click(page->FT);
    apply("16777215");
    EXPECT_EQ(page->Panel1->fontColorValue(), 16777215);
    EXPECT_EQ(edit4(), "255");

    clickTab(0);
    clickTab(4);
    EXPECT_EQ(edit3(), "255");
    EXPECT_EQ(edit4(), "16777215");

    // The user may type into the shown boxes; the next entry overwrites them.
    page->Edit3->setText("typed");
    clickTab(4);
    EXPECT_EQ(edit3(), "typed") << "clicking the selected tab enters nothing";
    clickTab(0);
    Click(form.SpeedButton1);
    EXPECT_EQ(edit3(), "255");
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(UtilsInWindow, ApplyTakesTheTextThroughTheIntegerConversion)
{
    clickTab(4);
    const struct {
        const char* text;
        std::int32_t value;
    } accepted[] = {
        {"$000000FF", 255}, {" 255", 255},         {"x80", 128},          {"0x80", 128},
        {"$FFFFFFFF", -1},  {"-16777201", kButtonFace}, {"+65535", 65535}, {"-$10", -16},
    };
    for (const auto& c : accepted) {
        // Set back to 0 before each text, so a conversion that changed nothing cannot pass on the
        // value of the row before; x80 and 0x80 both give 128.
        page->Panel1->setColorValue(0);
        apply(c.text);
        EXPECT_EQ(page->Panel1->colorValue(), c.value) << c.text;
    }
    EXPECT_TRUE(dialogs.shown.empty());

    page->Panel1->setColorValue(12345);
    page->Panel1->setFontColorValue(54321);
    // Leading spaces are accepted above, but a trailing one is not. 2147483648 is one more than
    // the largest 32-bit integer, and $100000000 needs 33 bits, while $FFFFFFFF still fits and
    // reads as -1.
    for (const char* bad : {"", "$", "255 ", "2147483648", "$100000000", "   ", "12a"}) {
        dialogs.shown.clear();
        apply(bad);
        ASSERT_EQ(dialogs.shown.size(), 1u) << bad;
        EXPECT_EQ(dialogs.shown[0].kind, "error box");
        EXPECT_EQ(dialogs.shown[0].text, std::string("'") + bad + "' is not a valid integer value.");
        EXPECT_EQ(page->Panel1->colorValue(), 12345) << "the panel keeps its colours";
        EXPECT_EQ(page->Panel1->fontColorValue(), 54321);
    }
}

TEST_F(UtilsInWindow, BothDialogButtonsShareOneDialogColour)
{
    clickTab(4);
    // One entry is used for each opening of the dialog, and nullopt stands for a cancel. The text
    // recorded for each box is the colour the dialog started from.
    dialogs.colors = {16711680, std::nullopt, 65535};
    Click(page->SpeedButton9);
    EXPECT_EQ(page->Panel1->colorValue(), 16711680);
    // Unlike Apply, an accepted dialog updates the shown box at once.
    EXPECT_EQ(edit3(), "16711680");
    // 16711680 is $FF0000, and the third byte is blue.
    EXPECT_EQ(Painted(page->Panel1, QPoint(5, 5)), QColor(0, 0, 255));

    Click(page->SpeedButton10);  // cancelled
    EXPECT_EQ(page->Panel1->fontColorValue(), 255);
    EXPECT_EQ(edit4(), "255");

    Click(page->SpeedButton10);
    EXPECT_EQ(page->Panel1->fontColorValue(), 65535);
    EXPECT_EQ(edit4(), "65535");

    Click(page->SpeedButton9);  // the script has run out: cancelled
    ASSERT_EQ(dialogs.shown.size(), 4u);
    EXPECT_EQ(dialogs.shown[0].text, "0") << "black before the first choice";
    EXPECT_EQ(dialogs.shown[1].text, "16711680") << "the other button starts from the colour chosen last";
    EXPECT_EQ(dialogs.shown[2].text, "16711680") << "a cancel keeps the dialog's colour";
    EXPECT_EQ(dialogs.shown[3].text, "65535");

    apply("0");
    EXPECT_EQ(page->ColorDialog1.Color, 65535) << "Apply does not touch the dialog's colour";
}

TEST_F(UtilsInWindow, SystemColoursAreDrawnFromTheDesktopPalette)
{
    clickTab(4);
    EXPECT_EQ(Painted(page->Panel1, QPoint(5, 5)), QApplication::palette().color(QPalette::Active, QPalette::Button))
        << "button face at start";
    apply("-16777211");  // window background, number 5
    EXPECT_EQ(Painted(page->Panel1, QPoint(5, 5)), QApplication::palette().color(QPalette::Active, QPalette::Base));
    apply("-16777201");
    EXPECT_EQ(Painted(page->Panel1, QPoint(5, 5)), kit::SystemColor(15));
}

// 8421376 is $808000: red 0, green 128, blue 128. Where this colour is painted, the window has no
// visible region, so a whole panel or just its letters can vanish.
TEST_F(UtilsInWindow, TealMakesThePanelSeeThrough)
{
    clickTab(4);
    const QPoint inPanel = page->Panel1->mapTo(&form, QPoint(5, 5));
    // Called after each change of colour, before the visible region is read.
    form.refreshShape();
    EXPECT_TRUE(form.visibleRegion().contains(inPanel));
    apply("8421376");
    form.refreshShape();
    EXPECT_FALSE(form.visibleRegion().contains(inPanel)) << "the window's key colour";

    // Teal letters on a black panel: the panel shows, its letters' pixels do not.
    apply("0");
    Click(page->FT);
    apply("8421376");
    form.refreshShape();
    EXPECT_TRUE(form.visibleRegion().contains(inPanel));
    const QImage shot = page->Panel1->grab().toImage();
    int holes = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixelColor(x, y) == QColor(0, 128, 128))
                holes += !form.visibleRegion().contains(page->Panel1->mapTo(&form, QPoint(x, y)));
    EXPECT_GT(holes, 50) << "the letters are cut out of the window";
}

TEST_F(UtilsInWindow, SheetsSwitchByTheirTabsAndColorIntegerComesFirst)
{
    clickTab(4);
    kit::SheetControl* sheets = page->PageControl1;
    EXPECT_EQ(sheets->currentIndex(), 0);
    EXPECT_EQ(sheets->caption(0), "Color Integer");
    EXPECT_EQ(sheets->caption(1), "Spinzo");
    EXPECT_TRUE(page->TabSheet1->isVisible());
    EXPECT_FALSE(page->spinzoSheet()->isVisible());

    ClickAt(&form, sheets->mapTo(&form, sheets->tabRect(1).center()));
    EXPECT_EQ(sheets->currentIndex(), 1);
    EXPECT_TRUE(page->spinzoSheet()->isVisible());
    EXPECT_FALSE(page->TabSheet1->isVisible());

    // Leaving the page and coming back keeps the sheet and enters as before.
    page->Edit3->setText("");
    clickTab(0);
    clickTab(4);
    EXPECT_EQ(sheets->currentIndex(), 1);
    EXPECT_EQ(edit3(), "-16777201");
    QTest::mouseClick(sheets, Qt::RightButton, {}, sheets->tabRect(0).center());
    EXPECT_EQ(sheets->currentIndex(), 1) << "only the left button switches";
    ClickAt(&form, sheets->mapTo(&form, sheets->tabRect(0).center()));
    EXPECT_TRUE(page->TabSheet1->isVisible());
}

TEST_F(UtilsInWindow, ControlsSitWhereTheSheetPutsThem)
{
    // isVisible() is true only when the parents are visible as well, so the page has to be entered
    // first. The geometries are relative to each control's own parent, not to the window.
    clickTab(4);
    const struct {
        const char* name;
        QRect geometry;
    } controls[] = {
        {"GroupBox1", {3, 3, 566, 162}},     {"Panel1", {24, 24, 529, 65}},
        {"Edit3", {165, 104, 121, 19}},      {"SpeedButton9", {292, 104, 97, 22}},
        {"Edit4", {165, 136, 121, 19}},      {"SpeedButton10", {292, 132, 81, 22}},
        {"GroupBox3", {3, 171, 563, 73}},    {"BG", {8, 24, 97, 17}},
        {"FT", {8, 48, 57, 17}},             {"Edit2", {336, 18, 217, 19}},
        {"SpeedButton8", {488, 43, 65, 22}},
    };
    for (const auto& c : controls) {
        auto* w = page->findChild<QWidget*>(c.name);
        ASSERT_NE(w, nullptr) << c.name;
        EXPECT_EQ(w->geometry(), c.geometry) << c.name;
        EXPECT_TRUE(w->isVisible()) << c.name;
    }
    EXPECT_EQ(page->findChild<QWidget*>("Label5")->pos(), QPoint(32, 104));
    EXPECT_EQ(page->findChild<QWidget*>("Label10")->pos(), QPoint(32, 136));
    EXPECT_EQ(page->GroupBox1->parentWidget(), page->TabSheet1);
}

// The two radio buttons share one tab stop, which moves with the selection: first BG, and FT once
// that is clicked.
TEST_F(UtilsInWindow, TabMovesThroughTheShownBoxesTheSelectedRadioAndTheValueBox)
{
    clickTab(4);
    page->Edit3->setFocus();
    std::vector<QString> order;
    for (int i = 0; i < 4; ++i) {
        // The name is noted before the key is sent, so the list starts with the box that was given
        // the focus.
        order.push_back(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : "none");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(order, (std::vector<QString>{"Edit3", "Edit4", "BG", "Edit2"}));

    Click(page->FT);
    page->Edit4->setFocus();
    QTest::keyClick(page->Edit4, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), page->FT) << "the selected radio button";
    QTest::keyClick(page->FT, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), page->Edit2);
}

}  // namespace
