/*
 * Drives a StringGrid through Qt events and checks what it reports and paints. The WordGrid tests
 * share a fixture that gives each of them a new grid, to which a test may add rows or columns
 * before acting; the last two tests build grids of their own. Mouse events go to the viewport and
 * keys to the grid or its open editor. Steps within a test build on the state the earlier ones
 * left, so their order matters.
 */
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "kit/controls/stringgrid.h"

namespace {

// A grid shaped like the word table: no fixed cells, 20-pixel cells, editing.
struct WordGrid : ::testing::Test {
    kit::StringGrid grid;
    WordGrid()
    {
        grid.setFixedRows(0);
        grid.setFixedCols(0);
        grid.setColCount(9);
        grid.setRowCount(1);
        grid.setDefaultColWidth(20);
        grid.setDefaultRowHeight(20);
        grid.setOptions(kit::StringGrid::HorzLine | kit::StringGrid::VertLine |
                        kit::StringGrid::RangeSelect | kit::StringGrid::Editing);
        grid.setColor(QColor(0, 128, 0));
        grid.setTextColor(Qt::white);
        // Rows stand 21 pixels apart, 20 plus a line, so 305 pixels hold at most 14 whole rows (14
        // * 21 = 294).
        grid.resize(337, 305);
        grid.show();
    }
    QPoint centre(int col, int row) const { return grid.cellRect(col, row).center(); }
    QImage shot() { return grid.viewport()->grab().toImage(); }
};

TEST_F(WordGrid, ScrollsByRowIndexThroughAHugeTable)
{
    // At 21 pixels a row this table is over 22 billion pixels high, more than a 32-bit int can
    // hold, so the scroll bar has to count rows.
    grid.setRowCount(1 << 30);
    QApplication::processEvents();
    QScrollBar* bar = grid.verticalScrollBar();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->maximum(), (1 << 30) - grid.visibleRowCount());

    grid.store().SetWordDigits(30, 0);
    grid.setColCount(30);
    grid.setCurrentCell(29, (1 << 30) - 1);
    EXPECT_EQ(grid.topRow() + grid.visibleRowCount() - 1, (1 << 30) - 1)
        << "scrolled just enough to show the last row whole";
    const QRect last = grid.cellRect(29, (1 << 30) - 1);
    ASSERT_FALSE(last.isEmpty());
    EXPECT_LE(last.bottom(), grid.viewport()->height());
    EXPECT_EQ(grid.cellAt(last.center()), QPoint(29, (1 << 30) - 1));

    grid.setCurrentCell(0, 5);
    EXPECT_EQ(grid.topRow(), 5) << "moving up shows the row at the top";
    grid.setCurrentCell(0, 6);
    EXPECT_EQ(grid.topRow(), 5) << "a row in view does not scroll";
}

TEST_F(WordGrid, PaintsCellTextAndLinesInItsColours)
{
    grid.setCell(1, 0, "1");
    grid.setFocus();
    // Moves the current cell to column 3, so the pixels sampled in columns 0 and 1 belong to cells
    // that are neither current nor selected.
    grid.setCurrentCell(3, 0);
    grid.clearFocus();
    const QImage img = shot();
    EXPECT_EQ(img.pixelColor(10, 10), QColor(0, 128, 0)) << "a cell's background";
    EXPECT_EQ(img.pixelColor(20, 10), QColor(192, 192, 192)) << "vertical line right of column 0";
    EXPECT_EQ(img.pixelColor(10, 20), QColor(192, 192, 192)) << "horizontal line below row 0";
    bool white = false;
    // Column 1 covers x 21 to 40, between the lines at 20 and 41. The red limit keeps out the
    // background (red 0) and the green limit the grey lines (green 192), while smoothed text below
    // pure white still counts.
    for (int x = 22; x < 41; ++x)
        for (int y = 0; y < 20; ++y)
            white |= img.pixelColor(x, y).green() > 220 && img.pixelColor(x, y).red() > 180;
    EXPECT_TRUE(white) << "the digit is drawn in the text colour";

    grid.setOptions(kit::StringGrid::Options());
    EXPECT_EQ(shot().pixelColor(20, 10), QColor(0, 128, 0)) << "lines switched off";
}

TEST_F(WordGrid, MouseAndShiftKeysSelectRanges)
{
    grid.setRowCount(16);
    QSignalSpy current(&grid, &kit::StringGrid::currentCellChanged);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, centre(1, 1));
    EXPECT_EQ(QPoint(grid.col(), grid.row()), QPoint(1, 1));
    EXPECT_EQ(current.count(), 1);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ShiftModifier, centre(3, 4));
    // A QRect made from two points includes both, so this is columns 1 to 3 and rows 1 to 4. The
    // Shift click moves one corner and keeps (1, 1).
    EXPECT_EQ(grid.selection(), QRect(QPoint(1, 1), QPoint(3, 4)));
    QTest::keyClick(&grid, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(grid.selection(), QRect(QPoint(1, 1), QPoint(4, 4)));
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(grid.selection(), QRect(QPoint(4, 5), QPoint(4, 5))) << "a plain key collapses the range";

    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, centre(0, 0));
    // A move has no button of its own, hence NoButton; the held left button in the next argument
    // is what makes it a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(centre(2, 2)), grid.viewport()->mapToGlobal(QPointF(centre(2, 2))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid.viewport(), &move);
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, centre(2, 2));
    EXPECT_EQ(grid.selection(), QRect(QPoint(0, 0), QPoint(2, 2))) << "dragging";

    grid.setOptions(kit::StringGrid::Options());
    // The drag left (2, 2) current, so Left goes to (1, 2); without RangeSelect, Shift no longer
    // extends and the old range collapses.
    QTest::keyClick(&grid, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(grid.selection(), QRect(QPoint(1, 2), QPoint(1, 2))) << "no ranges without the option";
}

TEST_F(WordGrid, DraggingPastTheBottomScrollsAndExtendsUntilReleased)
{
    grid.setRowCount(200);
    QApplication::processEvents();
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, centre(1, 2));
    const QPoint below(centre(1, 2).x(), grid.viewport()->height() + 30);
    QMouseEvent move(QEvent::MouseMove, QPointF(below), grid.viewport()->mapToGlobal(QPointF(below)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid.viewport(), &move);
    const int lastVisible = grid.topRow() + grid.visibleRowCount() - 1;
    // No mouse event follows the single move, so the row can advance only by the grid's own timed
    // steps, which run while qWaitFor processes events. Going more than three rows past the last
    // visible one shows that they keep coming.
    EXPECT_TRUE(QTest::qWaitFor([&] { return grid.row() > lastVisible + 3; }, 2000));
    EXPECT_GT(grid.topRow(), 0) << "the grid scrolled with the selection";
    EXPECT_EQ(grid.selection().topLeft(), QPoint(1, 2)) << "the range still starts where the drag began";

    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, below);
    const int stopped = grid.row();
    // Long enough for the grid's 40 ms drag steps to have come several times.
    QTimer reference;
    reference.setInterval(40);
    QSignalSpy ticked(&reference, &QTimer::timeout);
    reference.start();
    // Counts ticks of a timer with the same interval instead of sleeping: four take about 160 ms,
    // and when the event loop runs slowly the wait grows with it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticked.count() >= 4; }, 5000));
    EXPECT_EQ(grid.row(), stopped) << "releasing the button stops the scrolling";
}

TEST_F(WordGrid, TypingReplacesTheCellEscKeepsIt)
{
    grid.setRowCount(4);
    grid.setCell(2, 1, "old");
    QSignalSpy edited(&grid, &kit::StringGrid::cellEdited);
    grid.setFocus();
    grid.setCurrentCell(2, 1);
    QTest::keyClicks(&grid, "x");
    ASSERT_TRUE(grid.isEditing());
    // Looked up once and used for the later edits too, so the grid has to keep one editor widget
    // rather than make a new one each time.
    auto* editor = grid.findChild<QLineEdit*>("InplaceEditor");
    QTest::keyClicks(editor, "y");
    // The event has key code 0 and carries the letter only as text. It must end up as the single
    // byte 0x9E, its place in Windows-1252, where UTF-8 would take two.
    QKeyEvent zcaron(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("ž"));
    QApplication::sendEvent(editor, &zcaron);
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_FALSE(grid.isEditing());
    EXPECT_EQ(grid.cell(2, 1), "xy\x9e") << "typed text replaces the cell, kept as 8-bit text";
    EXPECT_EQ(edited.count(), 1);

    QTest::keyClick(&grid, Qt::Key_Down);
    QTest::keyClicks(&grid, "q");
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(grid.cell(2, 2), "") << "Esc drops the typing";

    // F2 opens the editor on the text the cell already holds, here none, which also shows that the
    // dropped "q" is gone.
    QTest::keyClick(&grid, Qt::Key_F2);
    EXPECT_EQ(editor->text(), "");
    QTest::keyClicks(editor, "z");
    // Up ends the edit, stores "z" in the cell being left and moves from row 2 to row 1.
    QTest::keyClick(editor, Qt::Key_Up);
    EXPECT_EQ(grid.cell(2, 2), "z") << "moving away keeps the typing";
    EXPECT_EQ(grid.row(), 1);

    grid.setOptions(kit::StringGrid::RangeSelect);
    QTest::keyClicks(&grid, "w");
    EXPECT_FALSE(grid.isEditing()) << "no editing without the option";
}

// Keys reach the open editor the way the user's keyboard sends them: to the
// focus widget, through Qt's delivery, which hands a key the editor leaves on
// to its parents. Such a key must go up once and end, never back into the editor.
TEST(StringGridEditor, KeysTheEditorLeavesGoOnToTheParentOnce)
{
    // Counts the key presses that reach it and accepts them, which ends their way up; a key sent
    // round again would raise the count above one.
    struct Parent : QWidget {
        int keys = 0;
        void keyPressEvent(QKeyEvent* event) override
        {
            ++keys;
            event->accept();
        }
    } parent;
    auto* grid = new kit::StringGrid(&parent);
    grid->setFixedRows(0);
    grid->setFixedCols(0);
    grid->setColCount(9);
    grid->setRowCount(6);
    grid->setOptions(kit::StringGrid::RangeSelect | kit::StringGrid::Editing);
    grid->resize(300, 200);
    parent.resize(320, 220);
    parent.show();
    // Qt gives a widget the keyboard focus only in an active window, and each case below reads the
    // focus widget.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&parent));

    // Each case sends one key to an editor holding "a" in row 2. The editor may use it (Shift+B
    // gives "aB", parent count 0), leave it (F5 keeps "a", parent count 1) or end editing: Down
    // moves to row 3 and the parent sees nothing.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* typed;  // the key event's text
        const char* text;   // the editor's text afterwards; nullptr: editing ended
        int parentKeys;     // how often the key reached the grid's parent
        int row;            // the current row afterwards
    } cases[] = {
        {Qt::Key_Shift, Qt::ShiftModifier, "", "a", 1, 2},
        {Qt::Key_Control, Qt::ControlModifier, "", "a", 1, 2},
        {Qt::Key_Alt, Qt::AltModifier, "", "a", 1, 2},
        {Qt::Key_B, Qt::ShiftModifier, "B", "aB", 0, 2},
        {Qt::Key_Z, Qt::ShiftModifier, "Z", "aZ", 0, 2},
        {Qt::Key_Q, Qt::ControlModifier, "\x11", "a", 1, 2},
        {Qt::Key_X, Qt::AltModifier, "x", "ax", 0, 2},  // Qt's line edit types Alt+letter
        {Qt::Key_F2, Qt::NoModifier, "", "a", 1, 2},
        {Qt::Key_F5, Qt::NoModifier, "", "a", 1, 2},
        {Qt::Key_F12, Qt::ShiftModifier, "", "a", 1, 2},
        {Qt::Key_Home, Qt::NoModifier, "", "a", 0, 2},
        {Qt::Key_End, Qt::ShiftModifier, "", "a", 0, 2},
        {Qt::Key_Left, Qt::NoModifier, "", "a", 0, 2},
        {Qt::Key_Down, Qt::NoModifier, "", nullptr, 0, 3},
        {Qt::Key_PageUp, Qt::NoModifier, "", nullptr, 0, 0},
        {Qt::Key_Escape, Qt::NoModifier, "", nullptr, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key | c.modifiers).toString().toStdString());
        // Puts every case back to an empty cell in row 2, since a key such as Down leaves another
        // row current.
        grid->setCell(3, 2, "");
        grid->setCurrentCell(3, 2);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_A);
        ASSERT_TRUE(grid->isEditing());
        QWidget* editor = QApplication::focusWidget();
        ASSERT_EQ(editor, grid->findChild<QLineEdit*>("InplaceEditor"));
        // Reset only after the editor is open, so that just the press below is counted.
        parent.keys = 0;

        // One press, as the keyboard gives it (QTest would add presses of the modifiers).
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, QString::fromLatin1(c.typed));
        QApplication::sendEvent(editor, &press);
        EXPECT_EQ(parent.keys, c.parentKeys);
        EXPECT_EQ(grid->row(), c.row);
        if (c.text) {
            ASSERT_TRUE(grid->isEditing());
            EXPECT_EQ(static_cast<QLineEdit*>(editor)->text(), c.text);
            QTest::keyClick(editor, Qt::Key_Escape);
        } else {
            EXPECT_FALSE(grid->isEditing());
        }
    }
}

// The character table's shape: a green fixed row, two columns, vertical bar only.
TEST(StringGrid, FixedRowStaysWhileRowsScroll)
{
    kit::StringGrid grid;
    grid.setColCount(2);
    grid.setRowCount(257);
    grid.setFixedCols(0);
    grid.setFixedRows(1);
    grid.setColWidth(0, 43);
    grid.setColWidth(1, 146);
    grid.setDefaultRowHeight(24);
    grid.setColor(Qt::black);
    grid.setFixedColor(QColor(0, 128, 0));
    grid.setScrollBars(kit::StringGrid::ScrollBars::Vertical);
    grid.setOptions(kit::StringGrid::HorzLine | kit::StringGrid::VertLine | kit::StringGrid::RowSelect);
    grid.resize(211, 250);
    grid.show();
    grid.setCellText(0, 0, "Code");

    grid.setCurrentCell(0, 200);
    QApplication::processEvents();
    EXPECT_FALSE(grid.horizontalScrollBar()->isVisible());
    EXPECT_EQ(grid.topRow() + grid.visibleRowCount() - 1, 200);
    EXPECT_EQ(grid.cellAt(QPoint(5, 5)), QPoint(0, 0)) << "the fixed row stays on top";
    // Column 0 and its line end at x 43, the fixed row and its line at y 24, so (50, 30) falls in
    // column 1 and the first of the scrolling rows.
    EXPECT_EQ(grid.cellAt(QPoint(50, 30)), QPoint(1, grid.topRow()));
    const QImage img = grid.viewport()->grab().toImage();
    EXPECT_EQ(img.pixelColor(40, 3), QColor(0, 128, 0));
    EXPECT_EQ(grid.selection(), QRect(QPoint(0, 200), QPoint(1, 200))) << "the whole row is selected";

    grid.setCurrentCell(1, 0);
    EXPECT_EQ(grid.row(), 0) << "the program may make the fixed row current";
    // The top row is the first one below the fixed rows, so with one fixed row it is 1 at the
    // least, even when row 0 is current.
    EXPECT_EQ(grid.topRow(), 1) << "and the grid scrolls back to its top";
    EXPECT_EQ(grid.viewport()->grab().toImage().pixelColor(40, 3), QColor(0, 128, 0)) << "still drawn fixed";
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(grid.row(), 1) << "the user moves on from there";
}

}  // namespace
