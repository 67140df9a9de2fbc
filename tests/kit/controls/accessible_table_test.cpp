// Tables and lists as a screen reader gets them: what they give as children
// however large they are, how long the cells they hand out stay alive, and
// what a cell reads. Run under the sanitizers too: a cell freed while in use
// is a use after free there.
#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "core/codetable.h"
#include "core/cp1250.h"
#include "kit/controls/accessible.h"
#include "kit/controls/listbox.h"
#include "kit/controls/stringgrid.h"

namespace {

QAccessibleInterface* Of(QObject* object) { return QAccessible::queryAccessibleInterface(object); }

bool Alive(QAccessible::Id id) { return QAccessible::accessibleInterface(id) != nullptr; }

class AccessibleTable : public ::testing::Test {
protected:
    AccessibleTable()
    {
        kit::InstallAccessibility();
        window.resize(640, 480);
    }

    kit::StringGrid* makeGrid(int rows, int cols, int fixedRows, int fixedCols, QSize size)
    {
        auto* grid = new kit::StringGrid(&window);
        grid->setGeometry(QRect(QPoint(0, 0), size));
        grid->setColCount(cols);
        grid->setRowCount(rows);
        grid->setFixedRows(fixedRows);
        grid->setFixedCols(fixedCols);
        grid->setOptions(kit::StringGrid::HorzLine | kit::StringGrid::VertLine | kit::StringGrid::RangeSelect);
        grid->show();
        window.show();
        return grid;
    }

    QWidget window;
};

// A table's children are the cells in view, however many rows it has; every
// cell is still reached by row and column.
TEST_F(AccessibleTable, ChildrenAreTheCellsInView)
{
    struct Shape {
        const char* what;
        int rows, cols, fixedRows, fixedCols;
        QSize size;
        int currentRow;  // scrolled into view
    };
    const Shape shapes[] = {
        {"the words of 30 bits", 1 << 30, 31, 0, 0, {337, 305}, 0},
        {"the same at its last row", 1 << 30, 31, 0, 0, {337, 305}, (1 << 30) - 1},
        {"the code table scrolled down", 257, 2, 1, 0, {217, 292}, 200},
        {"a table of one row", 1, 9, 0, 0, {337, 305}, 0},
        {"a small table all in view", 4, 3, 1, 1, {400, 300}, 2},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.what);
        kit::StringGrid* grid = makeGrid(shape.rows, shape.cols, shape.fixedRows, shape.fixedCols, shape.size);
        grid->setCurrentCell(shape.fixedCols, shape.currentRow);
        QAccessibleInterface* iface = Of(grid);
        QAccessibleTableInterface* table = iface->tableInterface();
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->rowCount(), shape.rows);
        EXPECT_EQ(table->columnCount(), shape.cols);

        // All children at once, as a client asking for them in one request
        // gets them: few, each a cell in view, all alive when read after.
        const int count = iface->childCount();
        ASSERT_GT(count, 0);
        ASSERT_LE(count, 2048);
        std::vector<QAccessible::Id> ids;
        for (int i = 0; i < count; ++i) {
            QAccessibleInterface* cell = iface->child(i);
            ASSERT_NE(cell, nullptr) << "child " << i;
            ASSERT_TRUE(cell->isValid());
            ids.push_back(QAccessible::uniqueId(cell));
        }
        for (int i = 0; i < count; ++i) {
            QAccessibleInterface* cell = QAccessible::accessibleInterface(ids[i]);
            ASSERT_NE(cell, nullptr) << "child " << i << " is gone";
            EXPECT_FALSE(cell->state().invisible) << "child " << i;
            EXPECT_EQ(iface->indexOfChild(cell), i);
        }

        // A cell is a child exactly when it shows, out of view ones reached
        // by row and column all the same.
        std::set<int> rows;
        for (int r = 0; r < shape.fixedRows; ++r)
            rows.insert(r);
        for (int r = shape.currentRow - 40; r <= shape.currentRow + 40; ++r)
            if (r >= 0 && r < shape.rows)
                rows.insert(r);
        int shown = 0;
        for (int r : rows)
            for (int c = 0; c < shape.cols; ++c) {
                QAccessibleInterface* cell = table->cellAt(r, c);
                ASSERT_TRUE(cell && cell->isValid()) << r << "," << c;
                const bool showing = !cell->state().invisible;
                shown += showing;
                EXPECT_EQ(iface->indexOfChild(cell) >= 0, showing) << r << "," << c;
            }
        EXPECT_EQ(shown, count);
        QAccessibleInterface* current = table->cellAt(shape.currentRow, shape.fixedCols);
        EXPECT_GE(iface->indexOfChild(current), 0) << "the current cell is in view";
        QAccessibleInterface* last = table->cellAt(shape.rows - 1, shape.cols - 1);
        ASSERT_TRUE(last && last->isValid());
        EXPECT_EQ(last->tableCellInterface()->rowIndex(), shape.rows - 1);
        delete grid;
    }
}

// The cells a table hands out are never freed while in use: the last ones
// handed out stay alive, and those handed out as a list, or the cell whose
// method asks for others, until the next turn of the event loop.
TEST_F(AccessibleTable, CellsInUseAreNeverFreed)
{
    kit::StringGrid* grid = makeGrid(1 << 30, 31, 1, 1, {337, 305});
    for (int c = 0; c < 31; ++c)
        grid->setCellText(c, 0, QString("column %1").arg(c));
    for (int r = 1; r < 40; ++r)
        grid->setCellText(0, r, QString("row %1").arg(r));
    QAccessibleTableInterface* table = Of(grid)->tableInterface();
    ASSERT_NE(table, nullptr);

    // Cells never asked for before, far from the ones the cases use.
    int nextRow = 1000;
    std::vector<QAccessible::Id> fresh;
    auto askForNew = [&](int n) {
        for (int i = 0; i < n; ++i)
            fresh.push_back(QAccessible::uniqueId(table->cellAt(nextRow++, 7)));
    };
    // How many cells the table keeps: as many as are asked for before the
    // first of them goes.
    const QAccessible::Id first = QAccessible::uniqueId(table->cellAt(999, 7));
    int kept = 0;
    while (Alive(first) && kept < 1000000) {
        askForNew(1);
        ++kept;
    }
    ASSERT_GT(kept, 31);
    ASSERT_LT(kept, 1000000);

    auto idOf = [&](int row, int col) { return QAccessible::uniqueId(table->cellAt(row, col)); };
    auto nameOf = [](QAccessible::Id id) {
        QAccessibleInterface* cell = QAccessible::accessibleInterface(id);
        return cell ? cell->text(QAccessible::Name) : QString("<freed>");
    };
    // Ids of cells in a list, read at once (before anything else is asked).
    auto idsOf = [](const QList<QAccessibleInterface*>& cells) {
        std::vector<QAccessible::Id> ids;
        for (QAccessibleInterface* cell : cells)
            ids.push_back(QAccessible::uniqueId(cell));
        return ids;
    };

    struct Case {
        const char* what;
        // Works the table; gives the ids of the cells that must be alive now.
        std::function<std::vector<QAccessible::Id>()> work;
    };
    const Case cases[] = {
        {"a cell asked for again counts as new",
         [&] {
             const QAccessible::Id cell = idOf(10, 3);
             askForNew(kept - 1);  // now the oldest
             EXPECT_EQ(idOf(10, 3), cell);
             askForNew(kept - 1);
             return std::vector{cell};
         }},
        {"the oldest cell asked for its column headers",
         [&] {
             const QAccessible::Id cell = idOf(11, 4);
             askForNew(kept - 1);
             const auto headers = idsOf(QAccessible::accessibleInterface(cell)->tableCellInterface()->columnHeaderCells());
             EXPECT_EQ(headers.size(), 1u);
             EXPECT_EQ(nameOf(headers.empty() ? 0 : headers[0]), "column 4");
             return std::vector{cell, headers.empty() ? 0 : headers[0]};
         }},
        {"the oldest cell asked for its row headers",
         [&] {
             const QAccessible::Id cell = idOf(12, 5);
             askForNew(kept - 1);
             const auto headers = idsOf(QAccessible::accessibleInterface(cell)->tableCellInterface()->rowHeaderCells());
             EXPECT_EQ(headers.size(), 1u);
             EXPECT_EQ(nameOf(headers.empty() ? 0 : headers[0]), "row 12");
             return std::vector{cell, headers.empty() ? 0 : headers[0]};
         }},
        {"selected cells, the first of them the oldest",
         [&] {
             // Rows 20 to 27 of columns 2 to 5; the first four rows asked for
             // before the others, as the oldest cells.
             grid->setCurrentCell(2, 20);
             for (int i = 0; i < 3; ++i)
                 QTest::keyClick(grid, Qt::Key_Right, Qt::ShiftModifier);
             for (int i = 0; i < 7; ++i)
                 QTest::keyClick(grid, Qt::Key_Down, Qt::ShiftModifier);
             EXPECT_EQ(grid->selection(), QRect(QPoint(2, 20), QPoint(5, 27)));
             std::vector<QAccessible::Id> oldest;
             for (int r = 20; r < 24; ++r)
                 for (int c = 2; c <= 5; ++c)
                     oldest.push_back(idOf(r, c));
             askForNew(kept - int(oldest.size()));
             const QList<QAccessibleInterface*> cells = table->selectedCells();
             EXPECT_EQ(cells.size(), 32);
             for (std::size_t i = 0; i < oldest.size(); ++i)
                 EXPECT_TRUE(Alive(oldest[i]) && cells.contains(QAccessible::accessibleInterface(oldest[i])))
                     << "selected cell " << i << " handed out freed";
             return oldest;
         }},
        {"a list of cells while many more are asked for in the same turn",
         [&] {
             const auto cells = idsOf(table->selectedCells());
             askForNew(3 * kept);
             return cells;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<QAccessible::Id> inUse = c.work();
        for (std::size_t i = 0; i < inUse.size(); ++i) {
            QAccessibleInterface* cell = QAccessible::accessibleInterface(inUse[i]);
            EXPECT_TRUE(cell && cell->isValid()) << "cell " << i << " is gone";
        }
        // The next turn lets go of what was kept for this one: the cache
        // comes back to its size.
        QCoreApplication::sendPostedEvents();
        std::size_t alive = 0;
        for (QAccessible::Id id : fresh)
            alive += Alive(id);
        for (QAccessible::Id id : inUse)
            alive += Alive(id);
        EXPECT_LE(alive, std::size_t(kept));
    }
}

// A cell holding a lone control character reads as the character's
// abbreviation; what the grid holds and draws stays the character.
TEST_F(AccessibleTable, ControlCharacterCellsReadAsTheirNames)
{
    kit::StringGrid* grid = makeGrid(core::kCodeTableRows, 2, 1, 0, {217, 292});
    for (int r = 1; r < core::kCodeTableRows; ++r) {
        grid->setCell(0, r, core::CodeTableNumber(r));
        grid->setCell(1, r, core::CodeTableCharacter(r));
    }
    QAccessibleTableInterface* table = Of(grid)->tableInterface();
    struct Case {
        int row;
        QString reads;
    };
    const Case cases[] = {
        {1, "SOH"},   {8, "BS"},          {9, "HT"},          {10, "LF"},  {13, "CR"},
        {27, "ESC"},  {31, "US"},         {32, " "},          {65, "A"},   {127, "DEL"},
        {0x81, "HOP"}, {0x98, "SOS"},     {0x9A, "\u0161"},   {0xA0, "\u00a0"},
        {0xE8, "\u010d"}, {256, "NUL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        QAccessibleInterface* cell = table->cellAt(c.row, 1);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->text(QAccessible::Name), c.reads);
        EXPECT_EQ(cell->text(QAccessible::Value), c.reads);
        EXPECT_EQ(grid->cellText(1, c.row), QString(QChar(char16_t(core::Cp1250ToUnicode(c.row % 256)))));
        EXPECT_EQ(table->cellAt(c.row, 0)->text(QAccessible::Name), QString::number(c.row));
    }
}

// A list gives all its lines as children while they are few; a list that
// grew long counts a bounded number of them, and every line, the ones in view
// far down too, is still its child by its row.
TEST_F(AccessibleTable, ALongListCountsABoundedNumberOfLines)
{
    auto* list = new kit::ListBox(&window);
    list->setGeometry(0, 0, 217, 265);
    constexpr int kLines = 100000;
    for (int i = 0; i < kLines; ++i)
        list->addLine(QString("line %1").arg(i));
    window.show();
    QAccessibleInterface* iface = Of(list);
    const int count = iface->childCount();
    ASSERT_GT(count, 0);
    ASSERT_LT(count, kLines);
    std::vector<QAccessible::Id> ids;
    for (int i = 0; i < count; ++i)
        ids.push_back(QAccessible::uniqueId(iface->child(i)));
    for (int i = 0; i < count; ++i) {
        QAccessibleInterface* line = QAccessible::accessibleInterface(ids[i]);
        ASSERT_NE(line, nullptr) << "line " << i << " is gone";
        ASSERT_EQ(iface->indexOfChild(line), i);
    }
    for (int shownRow : {kLines / 2, kLines - 1}) {
        SCOPED_TRACE(shownRow);
        list->scrollToItem(list->item(shownRow));
        QAccessibleInterface* line = iface->child(shownRow);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->text(QAccessible::Name), QString("line %1").arg(shownRow));
        EXPECT_EQ(iface->indexOfChild(line), shownRow);
        EXPECT_FALSE(line->state().invisible);
    }
    EXPECT_EQ(iface->child(kLines), nullptr);
}

}  // namespace
