#include "kit/controls/accessible_parts.h"

#include <QAccessibleWidget>

#include "core/cp1250.h"
#include "kit/controls/stringgrid.h"

namespace kit::accessibility {

namespace {


class GridAccessible;

class CellAccessible : public PartAccessible, public QAccessibleTableCellInterface {
public:
    CellAccessible(GridAccessible* table, int row, int col);

    bool isValid() const override;
    QString text(QAccessible::Text t) const override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
    }

    bool isSelected() const override;
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override;
    int columnIndex() const override { return col_; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return isValid() ? 1 : 0; }
    int rowExtent() const override { return isValid() ? 1 : 0; }
    QAccessibleInterface* table() const override;

private:
    StringGrid* grid() const;

    GridAccessible* table_;
    int row_;
    int col_;
};

// A grid is a table of rows and columns, fixed rows being its column headers
// and fixed columns its row headers. Every cell is reached through the table,
// by row and column, however large the table is (2^30 rows of 31 columns).
//
// Its children are only the cells the grid shows, row by row: a client may ask
// for all children in one request (Qt's bridge then makes every one of them
// and puts them all in one reply), which for the cells of a billion rows would
// take the program minutes and gigabytes. Child indices count within what is
// shown, so they move as the grid scrolls; a cell out of view is no child
// (its index is -1) but still a cell of the table.
class GridAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    // Whatever the grid shows, no more children than this (a grid of narrow
    // columns in a large window); the cache keeps more cells than that, so
    // that all the children handed out in one request are alive together.
    static constexpr int kShownCells = 1024;

    explicit GridAccessible(StringGrid* grid) : QAccessibleWidget(grid, QAccessible::Table) {}
    ~GridAccessible() override
    {
        cells_.clear();
        if (outside_)
            QAccessible::deleteAccessibleInterface(outside_);
    }

    StringGrid* grid() const { return static_cast<StringGrid*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    int childCount() const override { return shown().count(); }
    QAccessibleInterface* child(int index) const override
    {
        const Shown s = shown();
        if (index < 0 || index >= s.count())
            return nullptr;
        const int cols = int(s.cols.size());
        return cellAt(s.rows[index / cols], s.cols[index % cols]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto* cell = dynamic_cast<const CellAccessible*>(child);
        if (!cell || cell->table() != this || !cell->isValid())
            return -1;
        const Shown s = shown();
        const auto row = std::lower_bound(s.rows.begin(), s.rows.end(), cell->rowIndex());
        const auto col = std::lower_bound(s.cols.begin(), s.cols.end(), cell->columnIndex());
        if (row == s.rows.end() || *row != cell->rowIndex() || col == s.cols.end() || *col != cell->columnIndex())
            return -1;
        const std::int64_t index = (row - s.rows.begin()) * std::int64_t(s.cols.size()) + (col - s.cols.begin());
        return index < s.count() ? int(index) : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint at = grid()->cellAt(grid()->viewport()->mapFromGlobal(QPoint(x, y)));
        return at.x() < 0 ? nullptr : cellAt(at.y(), at.x());
    }
    // The current cell, while the grid has the focus.
    QAccessibleInterface* focusChild() const override
    {
        return grid()->hasFocus() ? cellAt(grid()->row(), grid()->col()) : nullptr;
    }

    // The table.
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    // Outside the table, a cell that is not valid, rather than none: Qt 6.4's
    // bridge reads the cell it asks for without looking for none, and a client
    // asking for a row or column out of range would end the program.
    QAccessibleInterface* cellAt(int row, int column) const override
    {
        if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
            return outside();
        return cells_.get(KeyOf(row, column), [&] { return new CellAccessible(const_cast<GridAccessible*>(this), row, column); });
    }
    int selectedCellCount() const override
    {
        const QRect s = grid()->selection();
        return ClampToInt(std::int64_t(s.width()) * s.height());
    }
    QList<QAccessibleInterface*> selectedCells() const override
    {
        // A range may cover millions of cells: the first ones stand for it.
        constexpr int kListed = 256;
        const QRect s = grid()->selection();
        return cellList(nullptr, [&](const auto& add) {
            for (int row = s.top(); row <= s.bottom() && add.size() < kListed; ++row)
                for (int col = s.left(); col <= s.right() && add.size() < kListed; ++col)
                    add(row, col);
        });
    }
    int columnCount() const override { return grid()->colCount(); }
    int rowCount() const override { return grid()->rowCount(); }
    QString columnDescription(int column) const override
    {
        return grid()->fixedRows() > 0 ? grid()->cellText(column, 0) : QString();
    }
    QString rowDescription(int row) const override
    {
        return grid()->fixedCols() > 0 ? grid()->cellText(0, row) : QString();
    }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return int(selectedRows().size()); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override
    {
        QList<int> rows;
        if (!(grid()->options() & StringGrid::RowSelect))
            return rows;
        const QRect s = grid()->selection();
        for (int row = s.top(); row <= s.bottom() && rows.size() < 256; ++row)
            rows.append(row);
        return rows;
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override
    {
        const QRect s = grid()->selection();
        return (grid()->options() & StringGrid::RowSelect) && row >= s.top() && row <= s.bottom();
    }
    // Selecting is the user's to do, with the mouse or the keys.
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

    // Cells handed out as a list, by `fill` calling add(row, column) for each:
    // all of them, and the cell `asking` for them, stay alive until the next
    // turn of the event loop, however many cells the cache holds.
    template <class Fill>
    QList<QAccessibleInterface*> cellList(const CellAccessible* asking, Fill fill) const
    {
        ChildCache::Keeping keeping(cells_);
        if (asking)
            cells_.keep(KeyOf(asking->rowIndex(), asking->columnIndex()));
        struct Adder {
            const GridAccessible* table;
            QList<QAccessibleInterface*>* list;
            void operator()(int row, int col) const
            {
                if (QAccessibleInterface* cell = table->cellAt(row, col); cell && cell->isValid())
                    list->append(cell);
            }
            qsizetype size() const { return list->size(); }
        };
        QList<QAccessibleInterface*> cells;
        fill(Adder{this, &cells});
        return cells;
    }

private:
    struct Shown {
        std::vector<int> rows, cols;
        int count() const { return int(std::min<std::size_t>(rows.size() * cols.size(), kShownCells)); }
    };
    Shown shown() const { return {grid()->shownRows(), grid()->shownCols()}; }

    static std::int64_t KeyOf(int row, int col) { return std::int64_t(row) << 32 | std::uint32_t(col); }

    QAccessibleInterface* outside() const;

    mutable ChildCache cells_{2 * kShownCells};
    mutable QAccessible::Id outside_ = 0;
};

CellAccessible::CellAccessible(GridAccessible* table, int row, int col)
    : PartAccessible(table), table_(table), row_(row), col_(col)
{
}

StringGrid* CellAccessible::grid() const { return table_->grid(); }

bool CellAccessible::isValid() const
{
    return table_->isValid() && row_ >= 0 && col_ >= 0 && row_ < grid()->rowCount() && col_ < grid()->colCount();
}

// A cell holding a lone control character (the code table's codes 0 to 31,
// say) shows nothing a synthesiser would say: it reads as the character's
// abbreviation instead, while the cell itself keeps the character.
QString CellAccessible::text(QAccessible::Text t) const
{
    if (!isValid() || (t != QAccessible::Name && t != QAccessible::Value))
        return {};
    const QString text = grid()->cellText(col_, row_);
    if (text.size() == 1) {
        if (const std::string_view name = core::ControlCharacterName(text[0].unicode()); !name.empty())
            return QString::fromLatin1(name.data(), qsizetype(name.size()));
    }
    return text;
}

QRect CellAccessible::rect() const
{
    return isValid() ? ToGlobal(grid()->viewport(), grid()->cellRect(col_, row_)) : QRect();
}

QAccessible::Role CellAccessible::role() const
{
    if (isValid() && row_ < grid()->fixedRows())
        return QAccessible::ColumnHeader;
    if (isValid() && col_ < grid()->fixedCols())
        return QAccessible::RowHeader;
    return QAccessible::Cell;
}

bool CellAccessible::isSelected() const
{
    if (!isValid() || row_ < grid()->fixedRows() || col_ < grid()->fixedCols())
        return false;
    return grid()->selection().contains(col_, row_);
}

QAccessible::State CellAccessible::state() const
{
    QAccessible::State s;
    if (!isValid()) {
        s.invisible = true;
        return s;
    }
    const StringGrid* g = grid();
    const bool current = g->col() == col_ && g->row() == row_;
    s.selectable = row_ >= g->fixedRows() && col_ >= g->fixedCols();
    s.selected = isSelected() || current;
    s.focusable = g->focusPolicy() != Qt::NoFocus;
    s.focused = current && g->hasFocus();
    s.readOnly = !(g->options() & StringGrid::Editing);
    s.invisible = !g->isVisible() || g->cellRect(col_, row_).isEmpty();
    s.offscreen = s.invisible;
    return s;
}

QList<QAccessibleInterface*> CellAccessible::columnHeaderCells() const
{
    if (!isValid() || row_ < grid()->fixedRows())
        return {};
    const int headers = grid()->fixedRows();
    return table_->cellList(this, [&](const auto& add) {
        for (int row = 0; row < headers; ++row)
            add(row, col_);
    });
}

QList<QAccessibleInterface*> CellAccessible::rowHeaderCells() const
{
    if (!isValid() || col_ < grid()->fixedCols())
        return {};
    const int headers = grid()->fixedCols();
    return table_->cellList(this, [&](const auto& add) {
        for (int col = 0; col < headers; ++col)
            add(row_, col);
    });
}

QAccessibleInterface* CellAccessible::table() const { return table_; }

QAccessibleInterface* GridAccessible::outside() const
{
    if (QAccessibleInterface* known = outside_ ? QAccessible::accessibleInterface(outside_) : nullptr)
        return known;
    auto* cell = new CellAccessible(const_cast<GridAccessible*>(this), -1, -1);
    outside_ = QAccessible::registerAccessibleInterface(cell);
    return cell;
}


}  // namespace

QAccessibleInterface* MakeGridAccessible(QObject* object)
{
    if (auto* grid = qobject_cast<StringGrid*>(object))
        return new GridAccessible(grid);
    return nullptr;
}

}  // namespace kit::accessibility
