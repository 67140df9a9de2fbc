/*
 * Drives the character page inside the real main window with synthetic mouse and key events, then
 * checks what the lookup box, the table and the history list hold. The fixture shows the window
 * and finds both pages by object name, but does not open the page; a test that needs the table
 * filled and the focus in the box calls enter() first. Keys then go to the box, where each is
 * expected to make the row of its character code current and to add one history line. Message
 * boxes end up in the scripted dialogs' record, which the tests read back.
 */
#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "app/tform8.h"
#include "kit/controls/combobox.h"
#include "kit/controls/edit.h"
#include "kit/controls/flatbutton.h"
#include "kit/controls/listbox.h"
#include "kit/controls/panel.h"
#include "kit/controls/stringgrid.h"
#include "kit/controls/tabstrip.h"
#include "kit/text/text.h"
#include "scripted_dialogs.h"
#include "ui/charpage.h"
#include "ui/utilspage.h"

namespace {

using testing_support::ScriptedDialogs;

// Expected history lines are written as code page 1250 bytes, so "\xE8" stands for č; the
// conversion makes them comparable with the Unicode text of the list.
QString Line(const char* cp1250) { return kit::ToQt(cp1250); }

// The main window with the real pages, shown; the Glyphon page entered through
// its launcher, with the keyboard focus in the lookup box.
class Glyphon : public ::testing::Test {
protected:
    Glyphon() : form(dialogs)
    {
        form.show();
        form.activateWindow();
        // Key and focus events need an active window. A constructor cannot use the ASSERT macros,
        // because they return from the function, so a failure here is recorded and the test goes
        // on.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        page = form.findChild<ui::CharPage*>("PNChar");
        utils = form.findChild<ui::UtilsPage*>("PNUtils");
        grid = page->StringGrid1;
        box = page->ComboBox1;
        history = page->ListBox1;
    }
    void enter()
    {
        QTest::mouseClick(form.SpeedButton3, Qt::LeftButton, {}, QPoint(52, 52));
        box->setFocus();
        // With the invitation selected, the first typed character replaces it: after '7' the box
        // reads "7" and not the invitation with a 7 added.
        box->lineEdit()->selectAll();
    }
    void clickTab(int index)
    {
        // The click lands on the tab's own rectangle and takes the path of a user's click,
        // including the case of a tab that is already selected.
        QTest::mouseClick(form.TabSet1, Qt::LeftButton, {}, form.TabSet1->tabRect(index).center());
    }
    // One key that types this character, as the keyboard delivers it.
    void typeChar(QChar ch)
    {
        if (ch.unicode() < 0x80) {
            QTest::keyClick(box, ch.toLatin1());
            return;
        }
        // QTest turns only ASCII characters into keys, so for č and the like the key events are
        // built by hand. They carry the character as text and no real key code.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(box, &press);
        QApplication::sendEvent(box, &release);
    }
    // The row fully visible in the grid's viewport?
    bool shownWhole(int row) const
    {
        // An empty rectangle counts as not shown. Otherwise the whole cell must lie inside the
        // viewport, so a row cut off at the bottom edge fails.
        const QRect r = grid->cellRect(0, row);
        return !r.isEmpty() && grid->viewport()->rect().contains(r);
    }

    // Members are built in declaration order and destroyed in reverse, so dialogs has to stay
    // ahead of form, whose constructor receives it.
    ScriptedDialogs dialogs;
    TForm8 form;
    ui::CharPage* page = nullptr;
    ui::UtilsPage* utils = nullptr;
    kit::StringGrid* grid = nullptr;
    kit::ComboBox* box = nullptr;
    kit::ListBox* history = nullptr;
};

TEST_F(Glyphon, StartsEmptyWithTheInvitationInTheLookupBox)
{
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(box->text(), "Char Search - enter char to search");
    EXPECT_EQ(box->count(), 0);
    EXPECT_EQ(history->count(), 0);
    // The row index equals the character code, with rows 0 to 256 making 257. Row 0 doubles as the
    // header, which is why the current row starts at 1.
    EXPECT_EQ(grid->rowCount(), 257);
    EXPECT_EQ(grid->colCount(), 2);
    EXPECT_EQ(grid->cell(0, 65), "");
    EXPECT_EQ(grid->col(), 0);
    EXPECT_EQ(grid->row(), 1);
}

TEST_F(Glyphon, EachEntryAppendsTheNumbersAndRewritesTheSameTable)
{
    enter();
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(form.TabSet1->tabIndex(), 1);
    // One entry appends the 257 numbers 0 to 256 without clearing the list, so two entries give
    // 514 items and item 257 is "0" again.
    EXPECT_EQ(box->count(), 514) << "the launcher runs the entry action twice";
    EXPECT_EQ(box->itemText(0), "0");
    EXPECT_EQ(box->itemText(256), "256");
    EXPECT_EQ(box->itemText(257), "0");
    EXPECT_EQ(box->text(), "Char Search - enter char to search") << "filling the list leaves the text";

    // Flattens the table row by row, so cell (c, r) lands at index r * 2 + c; the character of
    // code 65 is at 65 * 2 + 1 = 131.
    auto table = [&] {
        std::vector<std::string> cells;
        for (int r = 0; r < grid->rowCount(); ++r)
            for (int c = 0; c < 2; ++c)
                cells.push_back(grid->cell(c, r));
        return cells;
    };
    const auto first = table();
    EXPECT_EQ(first[0], "");
    EXPECT_EQ(first[1], "");
    EXPECT_EQ(first[65 * 2], "65");
    EXPECT_EQ(first[65 * 2 + 1], "A");
    EXPECT_EQ(first[232 * 2 + 1], "\xE8");
    EXPECT_EQ(first[256 * 2], "256");
    // The expected value is built by length because a "\0" literal would be read as an empty
    // string, while the cell holds one character of value 0.
    EXPECT_EQ(first[256 * 2 + 1], std::string(1, '\0')) << "row 256 shows the character of code 0";

    // Leaving the page and coming back counts as one more entry: 514 + 257 = 771 items. The cells
    // are overwritten with the same values, so the table compares equal at the end.
    clickTab(0);
    clickTab(1);
    EXPECT_EQ(box->count(), 771);
    clickTab(1);
    EXPECT_EQ(box->count(), 771) << "the tab already selected enters nothing";
    EXPECT_EQ(table(), first);
}

TEST_F(Glyphon, TypedKeysMoveTheTableAndLogTheirCode)
{
    enter();
    // The row is the code page 1250 value and not the Unicode one: č is U+010D but goes to row
    // 232. A letter missing from the code page becomes "?" and goes to row 63. The repeated 'a'
    // checks that a key is logged even when its row is already current.
    const struct {
        QChar key;
        int row;
        const char* line;
    } keys[] = {
        {'A', 65, "Action > Char [A] have code #65"},
        {'a', 97, "Action > Char [a] have code #97"},
        {QChar(0x10D), 232, "Action > Char [\xE8] have code #232"},  // č
        {' ', 32, "Action > Char [ ] have code #32"},
        {QChar(0x436), 63, "Action > Char [?] have code #63"},  // not in the code page
        {'a', 97, "Action > Char [a] have code #97"},
        {'a', 97, "Action > Char [a] have code #97"},
    };
    int lines = 0;
    for (const auto& k : keys) {
        typeChar(k.key);
        EXPECT_EQ(grid->row(), k.row) << k.line;
        EXPECT_EQ(grid->col(), 0) << "the column stays";
        EXPECT_TRUE(shownWhole(k.row)) << k.line;
        // This one is an ASSERT because the next line reads the entry at lines - 1, which must
        // exist.
        ASSERT_EQ(history->count(), ++lines);
        EXPECT_EQ(history->line(lines - 1), Line(k.line));
    }
    EXPECT_EQ(history->line(5), history->line(6)) << "the same key twice gives two lines";
}

TEST_F(Glyphon, BackspaceIsLookedUpThenDeletes)
{
    enter();
    box->setText("Char");
    // Moves the cursor to the end without marking text, so Backspace removes just the last
    // character.
    box->lineEdit()->end(false);
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(grid->row(), 8);
    ASSERT_EQ(history->count(), 1);
    EXPECT_EQ(history->line(0), QString("Action > Char [") + QChar(8) + "] have code #8");
    EXPECT_EQ(box->text(), "Cha") << "the box then deletes as usual";
}

TEST_F(Glyphon, DigitsCompleteAgainstTheNumbersAfterTheLookup)
{
    enter();
    typeChar('7');
    EXPECT_EQ(grid->row(), 55);
    EXPECT_EQ(history->line(0), "Action > Char [7] have code #55");
    EXPECT_EQ(box->text(), "7");
    // Number n sits at index n and again at n + 257 for every entry made, so an index of 7 shows
    // that the first match wins over the later duplicates. It also shows that "7" is preferred to
    // "70".
    EXPECT_EQ(box->currentIndex(), 7);
    typeChar('5');
    EXPECT_EQ(grid->row(), 53);
    EXPECT_EQ(box->text(), "75");
    EXPECT_EQ(box->currentIndex(), 75);
}

TEST_F(Glyphon, TheTableScrollsJustEnoughToShowTheRow)
{
    enter();
    EXPECT_EQ(grid->topRow(), 1);
    const int rows = grid->visibleRowCount();
    typeChar('A');
    // With 11 visible rows, for instance, the top row would be 65 - 11 + 1 = 55 and row 65 the
    // last one in view. Row 53 then lies above the view, as it does whenever fewer than 13 rows
    // fit.
    EXPECT_EQ(grid->topRow(), 65 - rows + 1) << "a row below the view becomes the bottom one";
    typeChar('5');  // 53: above the view
    EXPECT_EQ(grid->topRow(), 53);
    typeChar('6');  // 54: in view already
    EXPECT_EQ(grid->topRow(), 53);

    // Code 0 (Ctrl+@) names the header row: the table goes back to its top.
    QTest::keyClick(box, Qt::Key_At, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(grid->row(), 0) << "the header row is current";
    // The header does not scroll, so the smallest top row is 1 even when row 0 is current.
    EXPECT_EQ(grid->topRow(), 1);
    EXPECT_EQ(history->line(history->count() - 1), QString("Action > Char [") + QChar(0) + "] have code #0");
}

TEST_F(Glyphon, ControlCharactersAreDrawnVisibly)
{
    enter();
    // Ctrl+H types code 8. That makes row 8 current, so row 4 is painted in its normal colours
    // while the table has not scrolled away from it.
    QTest::keyClick(box, Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(grid->row(), 8);
    const QRect cell = grid->cellRect(1, 4);  // code 4: not selected, black with white text
    ASSERT_FALSE(cell.isEmpty());
    const QImage shot = grid->viewport()->grab().toImage();
    // Counts the pixels lighter than the middle of the 0 to 255 scale; each comparison adds 0 or
    // 1. More than five of them on the black cell mean that a glyph was painted.
    int lit = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            lit += shot.pixelColor(x, y).lightness() > 128;
    EXPECT_GT(lit, 5) << "^D is drawn, not an empty cell";
    EXPECT_EQ(grid->cell(1, 4), "\x04") << "the cell keeps the character itself";
}

TEST_F(Glyphon, TheHistoryDoesNotScrollToNewLines)
{
    enter();
    // Forty lines are more than the list can show at once, so its scroll bar has to appear while
    // its position stays at the top.
    for (int i = 0; i < 40; ++i)
        typeChar('x');
    QApplication::processEvents();
    EXPECT_EQ(history->count(), 40);
    EXPECT_EQ(history->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(history->verticalScrollBar()->isVisible());
}

TEST_F(Glyphon, DeleteHistoryRunsTheColourApplyAndKeepsTheHistory)
{
    enter();
    typeChar('A');
    typeChar('B');
    // "zz" cannot be read as a number, so the apply stops with one error box and leaves the
    // panel's colour as it was. That box is how the test notices that the button ran the other
    // page's action.
    utils->Edit2->setText("zz");
    QTest::mouseClick(page->SpeedButton6, Qt::LeftButton, {}, QPoint(50, 10));
    EXPECT_EQ(history->count(), 2) << "nothing is deleted";
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, "error box");
    EXPECT_EQ(dialogs.shown[0].text, "'zz' is not a valid integer value.");
    EXPECT_EQ(utils->Panel1->colorValue(), -16777201);

    // The $ prefix marks hexadecimal, so $FF is read as 255. The dialog count staying at 1 shows
    // that this second press raised no new error.
    utils->Edit2->setText("$FF");
    QTest::mouseClick(page->SpeedButton6, Qt::LeftButton, {}, QPoint(50, 10));
    EXPECT_EQ(utils->Panel1->colorValue(), 255) << "Apply to the selected target, the background";
    EXPECT_EQ(history->count(), 2);
    EXPECT_EQ(dialogs.shown.size(), 1u);
}

TEST_F(Glyphon, ControlsSitWhereThePageNeedsThem)
{
    enter();
    EXPECT_EQ(grid->geometry(), QRect(360, 5, 217, 292));
    EXPECT_EQ(box->geometry(), QRect(137, 5, 217, 21));
    EXPECT_EQ(history->geometry(), QRect(137, 32, 217, 265));
    EXPECT_EQ(page->SpeedButton6->geometry(), QRect(19, 264, 105, 22));
    EXPECT_EQ(page->SpeedButton6->caption(), "Delete History");
    EXPECT_EQ(grid->colWidth(0), 43);
    EXPECT_EQ(grid->colWidth(1), 146);
    EXPECT_EQ(grid->defaultRowHeight(), 24);
    // The columns take 43 + 146 = 189 of the grid's 217 pixels, which leaves room for the vertical
    // scroll bar without needing a horizontal one.
    EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(grid->verticalScrollBar()->isVisible());
}

}  // namespace
