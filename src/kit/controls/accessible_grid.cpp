#include "kit/controls/accessible_parts.h"

#include <QAccessibleWidget>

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
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override;

private:
    StringGrid* grid() const;

    GridAccessible* table_;
    int row_;
    int col_;
};

// A grid is a table of rows and columns, fixed rows being its column headers
// and fixed columns its row headers. Its children are its cells row by row;
// the number of them is what fits an int (a table of 2^30 rows of 31 columns
// has more cells than that, though every one of them can be asked for by row
// and column).
class GridAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit GridAccessible(StringGrid* grid) : QAccessibleWidget(grid, QAccessible::Table) {}
    ~GridAccessible() override { cells_.clear(); }

    StringGrid* grid() const { return static_cast<StringGrid*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    int childCount() const override { return ClampToInt(std::int64_t(rowCount()) * columnCount()); }
    QAccessibleInterface* child(int index) const override
    {
        const int cols = columnCount();
        if (index < 0 || cols <= 0)
            return nullptr;
        return cellAt(index / cols, index % cols);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto* cell = dynamic_cast<const CellAccessible*>(child);
        if (!cell || cell->table() != this || !cell->isValid())
            return -1;
        const std::int64_t index = std::int64_t(cell->rowIndex()) * columnCount() + cell->columnIndex();
        return index <= INT_MAX ? int(index) : -1;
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
    QAccessibleInterface* cellAt(int row, int column) const override
    {
        if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
            return nullptr;
        const std::int64_t key = std::int64_t(row) << 32 | std::uint32_t(column);
        return cells_.get(key, [&] { return new CellAccessible(const_cast<GridAccessible*>(this), row, column); });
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
        QList<QAccessibleInterface*> cells;
        const QRect s = grid()->selection();
        for (int row = s.top(); row <= s.bottom() && cells.size() < kListed; ++row)
            for (int col = s.left(); col <= s.right() && cells.size() < kListed; ++col)
                if (QAccessibleInterface* cell = cellAt(row, col))
                    cells.append(cell);
        return cells;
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

    std::size_t cachedCells() const { return cells_.size(); }

private:
    mutable ChildCache cells_;
};

CellAccessible::CellAccessible(GridAccessible* table, int row, int col)
    : PartAccessible(table), table_(table), row_(row), col_(col)
{
}

StringGrid* CellAccessible::grid() const { return table_->grid(); }

bool CellAccessible::isValid() const
{
    return table_->isValid() && row_ < grid()->rowCount() && col_ < grid()->colCount();
}

QString CellAccessible::text(QAccessible::Text t) const
{
    if (!isValid() || (t != QAccessible::Name && t != QAccessible::Value))
        return {};
    return grid()->cellText(col_, row_);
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
    QList<QAccessibleInterface*> headers;
    if (!isValid() || row_ < grid()->fixedRows())
        return headers;
    for (int row = 0; row < grid()->fixedRows(); ++row)
        headers.append(table_->cellAt(row, col_));
    return headers;
}

QList<QAccessibleInterface*> CellAccessible::rowHeaderCells() const
{
    QList<QAccessibleInterface*> headers;
    if (!isValid() || col_ < grid()->fixedCols())
        return headers;
    for (int col = 0; col < grid()->fixedCols(); ++col)
        headers.append(table_->cellAt(row_, col));
    return headers;
}

QAccessibleInterface* CellAccessible::table() const { return table_; }


}  // namespace

QAccessibleInterface* MakeGridAccessible(QObject* object)
{
    if (auto* grid = qobject_cast<StringGrid*>(object))
        return new GridAccessible(grid);
    return nullptr;
}

}  // namespace kit::accessibility
