#pragma once
#include <QAbstractScrollArea>
#include <QColor>
#include <QTimer>
#include <string>
#include <vector>

#include "core/cellstore.h"

class QLineEdit;

namespace kit {

// A grid of text cells over a sparse store (core::CellStore), in the manner of
// a classic string grid. It never makes a widget per cell and paints only the
// rows in view. It scrolls by row and column index, not by pixels, so a table
// of 2^30 rows scrolls as well as one of ten.
//
// Cells are addressed (col, row), both from 0, and hold the program's 8-bit
// Windows-1250 text (setCell/cell); cellText/setCellText speak Unicode. The
// counts only decide what is shown: cells outside them are kept (see CellStore).
//
// Layout: fixed rows at the top and fixed columns at the left stay in place and
// are painted in the fixed colour; the other cells in the grid colour, text in
// the font's colour (setTextColor). All rows share the default row height;
// columns have their own widths. Grid lines (1 pixel, setGridLineWidth 0 hides
// them) are drawn right of and below every cell, each direction switched by
// its option.
//
// Selection: a current cell and an anchor; the selection is the rectangle
// between them (one cell without RangeSelect). Mouse press moves the current
// cell, Shift+press or dragging extends the range; arrows, Page Up/Down,
// Home/End (Ctrl: first/last row) move, Shift extends. setCurrentCell moves it
// from the program and scrolls just enough to show it whole; the program, unlike
// the user, may make a fixed cell current (it stays drawn as a fixed cell, and
// the grid scrolls back to its first scrolling row or column).
//
// Editing (option Editing): typing a character replaces the current cell's
// text with it and opens the in-place editor; F2, Enter or a double click open
// it with the text. Enter or leaving the cell keeps the text (cellEdited), Esc
// drops it.
class StringGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum Option {
        HorzLine = 0x1,     // lines between rows
        VertLine = 0x2,     // lines between columns
        RangeSelect = 0x4,  // a range of cells may be selected
        Editing = 0x8,      // the user may type into cells
        RowSelect = 0x10,   // whole rows are selected (no current-cell mark)
    };
    Q_DECLARE_FLAGS(Options, Option)
    enum class ScrollBars { None, Horizontal, Vertical, Both };

    explicit StringGrid(QWidget* parent = nullptr);

    // Cells.
    std::string cell(int col, int row) const { return store_.Cell(col, row); }
    void setCell(int col, int row, const std::string& cp1250);
    QString cellText(int col, int row) const;
    void setCellText(int col, int row, const QString& text);
    // The store itself, for rules that fill whole tables; call refresh() after
    // changing it directly.
    core::CellStore& store() { return store_; }
    const core::CellStore& store() const { return store_; }
    void refresh();

    // Shape.
    int colCount() const { return store_.ColCount(); }
    int rowCount() const { return store_.RowCount(); }
    void setColCount(int count);
    void setRowCount(int count);
    int fixedCols() const { return fixedCols_; }
    int fixedRows() const { return fixedRows_; }
    // Changing a fixed count moves the current cell to the first scrolling
    // column (or row). A new grid has 5 x 5 cells, one fixed row and column.
    void setFixedCols(int count);
    void setFixedRows(int count);
    int colWidth(int col) const { return store_.ColWidth(col); }
    void setColWidth(int col, int width);
    int defaultColWidth() const { return store_.DefaultColWidth(); }
    void setDefaultColWidth(int width);  // forgets the widths set before
    int defaultRowHeight() const { return rowHeight_; }
    void setDefaultRowHeight(int height);
    int gridLineWidth() const { return lineWidth_; }
    void setGridLineWidth(int width);

    // Look and behaviour.
    Options options() const { return options_; }
    void setOptions(Options options);
    void setScrollBars(ScrollBars bars);
    void setColor(const QColor& color);       // cells that scroll
    void setFixedColor(const QColor& color);  // fixed rows and columns
    void setTextColor(const QColor& color);
    void setLineColor(const QColor& color);
    QColor color() const { return color_; }
    QColor fixedColor() const { return fixedColor_; }

    // Current cell, selection and scrolling.
    int col() const { return col_; }
    int row() const { return row_; }
    void setCurrentCell(int col, int row);  // selects just that cell and shows it whole (fixed cells too)
    QRect selection() const;                // in cells: left/top .. right/bottom
    int topRow() const;                     // first scrolling row in view
    void setTopRow(int row);
    int leftCol() const;
    void setLeftCol(int col);
    int visibleRowCount() const;  // scrolling rows that fit whole
    // The rows and columns in view, whole or in part, in ascending order: the
    // fixed ones, then the scrolling ones from the top row (left column) on.
    std::vector<int> shownRows() const;
    std::vector<int> shownCols() const;
    void scrollToRow(int row);    // just enough to show the row whole
    void scrollToCol(int col);
    // The cell under a viewport point, or (-1, -1).
    QPoint cellAt(const QPoint& viewportPos) const;
    QRect cellRect(int col, int row) const;  // in viewport pixels; empty when not in view
    bool isEditing() const;

signals:
    void currentCellChanged(int col, int row);
    void selectionChanged();
    void cellEdited(int col, int row);
    void topRowChanged(int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateScrollBars();
    int rowStep() const { return rowHeight_ + lineWidth_; }
    int colStep(int col) const { return colWidth(col) + lineWidth_; }
    int fixedHeight() const;
    int fixedWidth() const;
    int visibleColCount() const;
    int colLeft(int col) const;  // viewport x of a column, or -1 when scrolled out
    void moveTo(int col, int row, bool extend, bool fromProgram = false);
    void startEditing(const QString& text, bool selectAll);
    void finishEditing(bool keep);
    void dragStep();

    core::CellStore store_;
    int fixedCols_ = 0;
    int fixedRows_ = 0;
    int rowHeight_ = 20;
    int lineWidth_ = 1;
    Options options_ = Options(HorzLine | VertLine);
    ScrollBars bars_ = ScrollBars::Both;
    QColor color_ = Qt::white;
    QColor fixedColor_ = QColor(192, 192, 192);
    QColor textColor_ = Qt::black;
    QColor lineColor_ = QColor(192, 192, 192);
    int col_ = 0;
    int row_ = 0;
    int anchorCol_ = 0;
    int anchorRow_ = 0;
    bool dragging_ = false;
    QPoint dragPos_;      // where the pointer is while a selection is dragged
    QTimer dragScroll_;   // steps the selection on while the pointer is past an edge
    QLineEdit* editor_ = nullptr;
    int editCol_ = -1;
    int editRow_ = -1;
    bool keyInEditor_ = false;  // a key press is being delivered to the editor
};

Q_DECLARE_OPERATORS_FOR_FLAGS(StringGrid::Options)

}  // namespace kit
