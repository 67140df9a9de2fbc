/*
 * Lays out, paints and handles input for a grid whose cells live in a store, not in widgets. The
 * scroll bar values are the only record of the scroll position: topRow() and leftCol() derive from
 * them, and layout, hit testing and painting start there. Mouse, keyboard and shape changes reach
 * the current cell through moveTo(), which sets cell and anchor, scrolls and sends the signals. An
 * open editor is closed when the current cell, the counts or the scroll position change. Whatever
 * alters how much fits must end in refresh(), which recomputes the bar ranges before repainting.
 */
#include "kit/controls/stringgrid.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "kit/controls/accessible.h"
#include "kit/text/fonts.h"
#include "kit/text/text.h"

namespace kit {

StringGrid::StringGrid(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    // A drag held past an edge takes a step every 40 ms, about 25 rows or columns a second.
    dragScroll_.setInterval(40);
    connect(&dragScroll_, &QTimer::timeout, this, &StringGrid::dragStep);
    setFont(DefaultFont());
    // paintEvent() fills the whole dirty area itself, so a background fill by Qt would be wasted.
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(1);
    store_.SetColCount(5);
    store_.SetRowCount(5);
    fixedCols_ = 1;
    fixedRows_ = 1;
    col_ = anchorCol_ = 1;
    row_ = anchorRow_ = 1;
    // Comes last because it ends in refresh(), which reads the counts and fixed counts set above.
    setScrollBars(ScrollBars::Both);
}

// --- cells ------------------------------------------------------------------

void StringGrid::setCell(int col, int row, const std::string& cp1250)
{
    store_.SetCell(col, row, cp1250);
    // The rectangle is empty for a cell scrolled out of view, so filling such cells costs no
    // repaint.
    const QRect r = cellRect(col, row);
    if (!r.isEmpty())
        viewport()->update(r);
}

QString StringGrid::cellText(int col, int row) const { return ToQt(cell(col, row)); }

void StringGrid::setCellText(int col, int row, const QString& text) { setCell(col, row, FromQt(text)); }

void StringGrid::refresh()
{
    updateScrollBars();
    viewport()->update();
}

// --- shape ------------------------------------------------------------------

void StringGrid::setColCount(int count)
{
    // The editor's text has to reach its cell while the old shape still holds; finishEditing()
    // also sends cellEdited before the count changes.
    finishEditing(true);
    store_.SetColCount(count);
    // Leaves at least one scrolling column when there are any columns: with 4 fixed, a count of 3
    // gives 2 fixed. The count of 0 gives 0 fixed.
    fixedCols_ = std::min(fixedCols_, std::max(count - 1, 0));
    moveTo(std::min(col_, count - 1), row_, false);
    refresh();
}

void StringGrid::setRowCount(int count)
{
    finishEditing(true);
    store_.SetRowCount(count);
    fixedRows_ = std::min(fixedRows_, std::max(count - 1, 0));
    moveTo(col_, std::min(row_, count - 1), false);
    refresh();
}

void StringGrid::setFixedCols(int count)
{
    // At most colCount() - 1, so one column still scrolls: asking for 9 of 5 columns gives 4.
    // Other methods index fixed columns without checking colCount() and rely on this bound.
    fixedCols_ = std::clamp(count, 0, std::max(colCount() - 1, 0));
    moveTo(fixedCols_, row_, false);  // the current cell starts again at the first scrolling column
    refresh();
}

void StringGrid::setFixedRows(int count)
{
    fixedRows_ = std::clamp(count, 0, std::max(rowCount() - 1, 0));
    moveTo(col_, fixedRows_, false);  // the current cell starts again at the first scrolling row
    refresh();
}

void StringGrid::setColWidth(int col, int width)
{
    store_.SetColWidth(col, width);
    refresh();
}

void StringGrid::setDefaultColWidth(int width)
{
    store_.SetDefaultColWidth(width);
    refresh();
}

void StringGrid::setDefaultRowHeight(int height)
{
    // Together with the lower bound of 0 on the line width, this keeps rowStep() at 1 or more;
    // visibleRowCount() and cellAt() divide by it.
    rowHeight_ = std::max(height, 1);
    refresh();
}

void StringGrid::setGridLineWidth(int width)
{
    lineWidth_ = std::max(width, 0);
    refresh();
}

// --- look and behaviour -------------------------------------------------------

void StringGrid::setOptions(Options options)
{
    options_ = options;
    // Turning editing off keeps what was typed so far, as leaving the cell would.
    if (!(options_ & Editing))
        finishEditing(true);
    // Without ranges the anchor must sit on the current cell, or selection() would go on returning
    // the old range.
    if (!(options_ & RangeSelect)) {
        anchorCol_ = col_;
        anchorRow_ = row_;
    }
    viewport()->update();
}

void StringGrid::setScrollBars(ScrollBars bars)
{
    bars_ = bars;
    const bool vertical = bars == ScrollBars::Vertical || bars == ScrollBars::Both;
    const bool horizontal = bars == ScrollBars::Horizontal || bars == ScrollBars::Both;
    // The policy only hides a bar. Its range and value are still maintained, so a grid without
    // bars scrolls by key, wheel and drag all the same.
    setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    refresh();
}

void StringGrid::setColor(const QColor& color)
{
    color_ = color;
    viewport()->update();
}

void StringGrid::setFixedColor(const QColor& color)
{
    fixedColor_ = color;
    viewport()->update();
}

void StringGrid::setTextColor(const QColor& color)
{
    textColor_ = color;
    viewport()->update();
}

void StringGrid::setLineColor(const QColor& color)
{
    lineColor_ = color;
    viewport()->update();
}

// --- geometry -----------------------------------------------------------------

int StringGrid::fixedHeight() const { return fixedRows_ * rowStep(); }

int StringGrid::fixedWidth() const
{
    int width = 0;
    for (int c = 0; c < fixedCols_; ++c)
        width += colStep(c);
    return width;
}

// Bar value 0 stands for the first scrolling row: with 1 fixed row, value 3 means row 4 is on top.
int StringGrid::topRow() const { return fixedRows_ + verticalScrollBar()->value(); }

// The scroll bar clamps the value to its range, so callers may pass a row too near the end;
// scrollContentsBy() then does the repaint.
void StringGrid::setTopRow(int row) { verticalScrollBar()->setValue(row - fixedRows_); }

int StringGrid::leftCol() const { return fixedCols_ + horizontalScrollBar()->value(); }

void StringGrid::setLeftCol(int col) { horizontalScrollBar()->setValue(col - fixedCols_); }

int StringGrid::visibleRowCount() const
{
    // Counts a row as whole only with its grid line. With 20-pixel rows, 1-pixel lines, one fixed
    // row and a height of 110, (110 - 21) / 21 gives 4.
    return std::max((viewport()->height() - fixedHeight()) / rowStep(), 0);
}

int StringGrid::visibleColCount() const
{
    int room = viewport()->width() - fixedWidth();
    int count = 0;
    // Unlike rows, a column counts as whole even if the line at its right is cut off; only its own
    // width must fit.
    for (int c = leftCol(); c < colCount() && room >= colWidth(c); ++c, ++count)
        room -= colStep(c);
    return count;
}

std::vector<int> StringGrid::shownRows() const
{
    std::vector<int> rows;
    const int height = viewport()->height();
    std::int64_t y = 0;
    for (int r = 0; r < fixedRows_ && r < rowCount() && y < height; ++r, y += rowStep())
        rows.push_back(r);
    // Set afresh, since the loop above may have stopped at the bottom edge; fixed rows that fill
    // the viewport leave no room for scrolling ones.
    y = fixedHeight();
    for (int r = topRow(); r < rowCount() && y < height; ++r, y += rowStep())
        rows.push_back(r);
    return rows;
}

std::vector<int> StringGrid::shownCols() const
{
    std::vector<int> cols;
    const int width = viewport()->width();
    std::int64_t x = 0;
    // x must grow before c does, because each column has its own step.
    for (int c = 0; c < fixedCols_ && c < colCount() && x < width; x += colStep(c), ++c)
        cols.push_back(c);
    x = fixedWidth();
    for (int c = leftCol(); c < colCount() && x < width; x += colStep(c), ++c)
        cols.push_back(c);
    return cols;
}

// Sets both ranges so that the furthest scroll still fills the view. With 100 rows, 1 fixed and 4
// that fit, the vertical range is 0 to 95, so the top row goes up to 96 and rows 96 to 99 show.
// Shrinking a range can lower the bar's value, which scrolls the grid and closes an open editor.
void StringGrid::updateScrollBars()
{
    const int scrolling = std::max(rowCount() - fixedRows_, 0);
    // At least 1 even when no row fits whole, so that the page step isn't zero.
    const int rows = std::max(visibleRowCount(), 1);
    QScrollBar* v = verticalScrollBar();
    v->setRange(0, std::max(scrolling - rows, 0));
    v->setPageStep(rows);

    // The last left column that still shows the last column whole.
    int room = viewport()->width() - fixedWidth();
    int last = colCount();
    // Walks back from the last column while columns fit. With 5 columns of 64, 1-pixel lines, one
    // fixed and a width of 240, the room is 175: columns 4 and 3 fit, column 2 doesn't, so last is
    // 3 and the range 0 to 2.
    while (last > fixedCols_ && room >= colWidth(last - 1)) {
        room -= colStep(last - 1);
        --last;
    }
    // A last column wider than the room leaves the loop at colCount(); it must still be reachable
    // as the left column.
    last = std::min(last, std::max(colCount() - 1, fixedCols_));
    QScrollBar* h = horizontalScrollBar();
    h->setRange(0, std::max(last - fixedCols_, 0));
    h->setPageStep(std::max(visibleColCount(), 1));
}

int StringGrid::colLeft(int col) const
{
    int x = 0;
    if (col < fixedCols_) {
        for (int c = 0; c < col; ++c)
            x += colStep(c);
        return x;
    }
    if (col < leftCol())
        return -1;
    x = fixedWidth();
    // Stops at the right edge, so the cost depends on the columns in view, not on how many the
    // grid has.
    for (int c = leftCol(); c < col; ++c) {
        x += colStep(c);
        if (x >= viewport()->width())
            return -1;
    }
    return x < viewport()->width() ? x : -1;
}

QRect StringGrid::cellRect(int col, int row) const
{
    if (col < 0 || row < 0 || col >= colCount() || row >= rowCount())
        return {};
    const int x = colLeft(col);
    if (x < 0)
        return {};
    // 64 bits, because a row far below the view in a huge grid would overflow an int when
    // multiplied by the step. Only a y above the viewport's bottom edge is narrowed back.
    std::int64_t y;
    if (row < fixedRows_)
        y = std::int64_t(row) * rowStep();
    else if (row < topRow())
        return {};
    else
        y = fixedHeight() + std::int64_t(row - topRow()) * rowStep();
    if (y >= viewport()->height())
        return {};
    // The cell without its grid lines, and not cut to the viewport: a cell partly in view gets its
    // full size.
    return QRect(x, int(y), colWidth(col), rowHeight_);
}

QPoint StringGrid::cellAt(const QPoint& pos) const
{
    // Division rounds toward zero, so a point just above the viewport would otherwise count as row
    // 0.
    if (pos.x() < 0 || pos.y() < 0)
        return {-1, -1};
    int row;
    if (pos.y() < fixedHeight())
        row = pos.y() / rowStep();
    else
        row = topRow() + (pos.y() - fixedHeight()) / rowStep();
    int col = -1;
    int x = 0;
    for (int c = 0; c < fixedCols_ && col < 0; ++c) {
        if (pos.x() < x + colStep(c))
            col = c;
        x += colStep(c);
    }
    for (int c = leftCol(); c < colCount() && col < 0; ++c) {
        if (pos.x() < x + colStep(c))
            col = c;
        x += colStep(c);
    }
    if (col < 0 || row >= rowCount())
        return {-1, -1};
    return {col, row};
}

void StringGrid::scrollToRow(int row)
{
    if (row < fixedRows_ || row >= rowCount())
        return;
    const int rows = std::max(visibleRowCount(), 1);
    if (row < topRow())
        setTopRow(row);
    else if (row >= topRow() + rows)
        setTopRow(row - rows + 1);
}

void StringGrid::scrollToCol(int col)
{
    if (col < fixedCols_ || col >= colCount())
        return;
    if (col < leftCol()) {
        setLeftCol(col);
        return;
    }
    // Move the left column right until the column fits whole.
    const int room = viewport()->width() - fixedWidth();
    int left = leftCol();
    auto span = [&](int from) {
        int w = 0;
        for (int c = from; c < col; ++c)
            w += colStep(c);
        return w + colWidth(col);
    };
    // Widths differ, so the columns are summed again for each candidate. A column wider than the
    // room ends the loop as the left column itself.
    while (left < col && span(left) > room)
        ++left;
    if (left != leftCol())
        setLeftCol(left);
}

// --- selection ------------------------------------------------------------------

QRect StringGrid::selection() const
{
    // Whole rows run from the first scrolling column to the last, whatever column the current cell
    // is in.
    if (options_ & RowSelect)
        return QRect(QPoint(fixedCols_, std::min(row_, anchorRow_)),
                     QPoint(colCount() - 1, std::max(row_, anchorRow_)));
    return QRect(QPoint(std::min(col_, anchorCol_), std::min(row_, anchorRow_)),
                 QPoint(std::max(col_, anchorCol_), std::max(row_, anchorRow_)));
}

void StringGrid::setCurrentCell(int col, int row) { moveTo(col, row, false, true); }

// Sets the current cell for user and program alike. Coordinates are clamped here, so callers may
// pass row_ - page or col_ + 1 unchecked. With extend and RangeSelect the anchor stays and the
// range grows; otherwise it follows the cell.
void StringGrid::moveTo(int col, int row, bool extend, bool fromProgram)
{
    // With no scrolling cell the clamps below would get a lower bound above the upper one; the
    // current cell stays as it was.
    if (colCount() <= fixedCols_ || rowCount() <= fixedRows_)
        return;
    col = std::clamp(col, fromProgram ? 0 : fixedCols_, colCount() - 1);
    row = std::clamp(row, fromProgram ? 0 : fixedRows_, rowCount() - 1);
    const QRect before = selection();
    const bool moved = col != col_ || row != row_;
    // Runs before col_ and row_ change, so cellEdited handlers still see the edited cell as the
    // current one.
    if (moved)
        finishEditing(true);
    col_ = col;
    row_ = row;
    if (!extend || !(options_ & RangeSelect)) {
        anchorCol_ = col;
        anchorRow_ = row;
    }
    // scrollToRow() ignores fixed rows, so a fixed current cell scrolls the grid back to its start
    // here.
    if (row < fixedRows_)
        setTopRow(fixedRows_);
    else
        scrollToRow(row);
    if (col < fixedCols_)
        setLeftCol(fixedCols_);
    else
        scrollToCol(col);
    viewport()->update();
    // Signals go out last, when cell, anchor and scroll position agree. A move to the same cell
    // sends no currentCellChanged, yet may still change the selection by collapsing a range.
    if (moved) {
        emit currentCellChanged(col, row);
        AnnounceSoon(this, QAccessible::Focus);
    }
    if (selection() != before)
        emit selectionChanged();
}

// --- painting -------------------------------------------------------------------

void StringGrid::paintEvent(QPaintEvent* event)
{
    QPainter p(viewport());
    const QRect dirty = event->rect();
    // Shows through beyond the last cell and in the gaps between cells whose line option is off.
    p.fillRect(dirty, color_);
    p.setFont(font());
    const QRect sel = selection();
    // With RowSelect the current cell is painted like the rest of its row, without a focus mark.
    const bool focused = hasFocus() && !(options_ & RowSelect);
    const QPalette pal = palette();
    const int width = viewport()->width();
    const int height = viewport()->height();

    // Columns in view, left to right: the fixed ones, then from the left column.
    std::vector<std::pair<int, int>> cols;  // column, x
    int x = 0;
    for (int c = 0; c < fixedCols_ && x < width; ++c) {
        cols.push_back({c, x});
        x += colStep(c);
    }
    // x runs on from the fixed columns, so scrolling columns start right of them.
    for (int c = leftCol(); c < colCount() && x < width; ++c) {
        cols.push_back({c, x});
        x += colStep(c);
    }
    std::vector<std::pair<int, int>> rows;  // row, y
    int y = 0;
    for (int r = 0; r < fixedRows_ && r < rowCount() && y < height; ++r) {
        rows.push_back({r, y});
        y += rowStep();
    }
    for (int r = topRow(); r < rowCount() && y < height; ++r) {
        rows.push_back({r, y});
        y += rowStep();
    }

    for (const auto& [r, cy] : rows) {
        if (cy > dirty.bottom() || cy + rowStep() <= dirty.top())
            continue;
        for (const auto& [c, cx] : cols) {
            const QRect cellBox(cx, cy, colWidth(c), rowHeight_);
            if (!cellBox.intersects(dirty))
                continue;
            const bool fixed = c < fixedCols_ || r < fixedRows_;
            const bool current = c == col_ && r == row_;
            // The focused current cell keeps its normal colours inside a selected range and is
            // told apart by the dotted frame.
            const bool selected = !fixed && sel.contains(c, r) && !(current && focused);
            QColor back = fixed ? fixedColor_ : color_;
            QColor fore = textColor_;
            if (selected) {
                back = pal.color(QPalette::Active, QPalette::Highlight);
                fore = pal.color(QPalette::Active, QPalette::HighlightedText);
            }
            p.fillRect(cellBox, back);
            const std::string text = store_.Cell(c, r);
            if (!text.empty()) {
                p.setPen(fore);
                // Long text must not run into the neighbouring cell.
                p.setClipRect(cellBox);
                p.drawText(cellBox.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, ToQt(text));
                p.setClipping(false);
            }
            if (current && focused && !fixed && !isEditing()) {
                p.setPen(QPen(fore, 1, Qt::DotLine));
                // One pixel smaller, since drawRect() with a 1-pixel pen reaches a pixel past the
                // rectangle's width and height.
                p.drawRect(cellBox.adjusted(0, 0, -1, -1));
            }
        }
    }

    if (lineWidth_ > 0) {
        // Lines end with the last row and column shown, so the blank area past the cells stays
        // without lines.
        const int right = cols.empty() ? 0 : cols.back().second + colStep(cols.back().first);
        const int bottom = rows.empty() ? 0 : rows.back().second + rowStep();
        if (options_ & VertLine)
            for (const auto& [c, cx] : cols)
                p.fillRect(cx + colWidth(c), 0, lineWidth_, bottom, lineColor_);
        if (options_ & HorzLine)
            for (const auto& [r, cy] : rows)
                p.fillRect(0, cy + rowHeight_, right, lineWidth_, lineColor_);
    }
}

void StringGrid::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void StringGrid::scrollContentsBy(int, int)
{
    // The editor is a child widget at a fixed place and would stay behind while the cells move
    // under it.
    if (isEditing())
        finishEditing(true);
    viewport()->update();
    // Either bar leads here, so a sideways scroll sends the signal too, with the row unchanged.
    emit topRowChanged(topRow());
}

// --- input ------------------------------------------------------------------------

void StringGrid::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Taking the focus from an open editor makes the event filter keep its text, even when the
    // press lands on a fixed cell or on none.
    setFocus(Qt::MouseFocusReason);
    const QPoint at = cellAt(event->position().toPoint());
    // Also catches a miss: cellAt() returns -1, which is below any fixed count, 0 included.
    if (at.x() < fixedCols_ || at.y() < fixedRows_)
        return;
    const bool extend = (event->modifiers() & Qt::ShiftModifier) && (options_ & RangeSelect);
    moveTo(at.x(), at.y(), extend);
    dragging_ = true;
}

void StringGrid::mouseMoveEvent(QMouseEvent* event)
{
    // Ends a drag whose button release never arrived here.
    if (!dragging_ || !(event->buttons() & Qt::LeftButton)) {
        dragging_ = false;
        dragScroll_.stop();
        return;
    }
    dragPos_ = event->position().toPoint();
    const QPoint at = cellAt(dragPos_);
    if (at.x() >= fixedCols_ && at.y() >= fixedRows_ && viewport()->rect().contains(dragPos_)) {
        dragScroll_.stop();
        if (at.x() != col_ || at.y() != row_)
            moveTo(at.x(), at.y(), true);
        return;
    }
    // Past an edge of the scrolling cells: the selection goes on growing that
    // way, one row or column a step, for as long as the button is held there.
    if (!dragScroll_.isActive()) {
        dragStep();
        dragScroll_.start();
    }
}

void StringGrid::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        dragging_ = false;
        dragScroll_.stop();
    }
}

void StringGrid::dragStep()
{
    if (!dragging_) {
        dragScroll_.stop();
        return;
    }
    const QRect area = viewport()->rect();
    // With a fixed height of 21 and a viewport 110 high, y = 130 gives 1, y = 10 gives -1 and y =
    // 60 gives 0. Both directions may step at once, and moveTo() holds the cell at the grid's
    // ends.
    const int dr = dragPos_.y() < fixedHeight() ? -1 : dragPos_.y() > area.bottom() ? 1 : 0;
    const int dc = dragPos_.x() < fixedWidth() ? -1 : dragPos_.x() > area.right() ? 1 : 0;
    if (dr == 0 && dc == 0) {
        dragScroll_.stop();
        return;
    }
    moveTo(col_ + dc, row_ + dr, true);
}

void StringGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint at = cellAt(event->position().toPoint());
    // The first press has already made the cell current, so a mismatch means the double click hit
    // a fixed cell or none, or the pointer moved on.
    if ((options_ & Editing) && at.x() == col_ && at.y() == row_)
        startEditing(cellText(col_, row_), false);
}

void StringGrid::wheelEvent(QWheelEvent* event)
{
    const int steps = event->angleDelta().y() / 120;
    // A wheel notch is 120 units and positive away from the user, so -240 scrolls down six rows.
    if (steps != 0)
        verticalScrollBar()->setValue(verticalScrollBar()->value() - 3 * steps);
    event->accept();
}

void StringGrid::keyPressEvent(QKeyEvent* event)
{
    if (isEditing()) {
        // A key the editor left (a bare Shift, Ctrl+key, F5...) comes back up
        // to the grid as to any parent: it goes on to the grid's parent, never
        // back into the editor, which would send it round again without end.
        if (keyInEditor_) {
            event->ignore();
            return;
        }
        // A key sent to the grid itself while its editor is open is the editor's.
        QCoreApplication::sendEvent(editor_, event);
        event->accept();  // the editor's delivery already took it up the chain once
        return;
    }
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const int page = std::max(visibleRowCount(), 1);
    // No case checks bounds, since moveTo() clamps. Up, Down and the page keys also arrive from
    // the editor's event filter, which closes the editor first and then calls this method.
    switch (event->key()) {
    case Qt::Key_Up: moveTo(col_, row_ - 1, shift); return;
    case Qt::Key_Down: moveTo(col_, row_ + 1, shift); return;
    case Qt::Key_Left: moveTo(col_ - 1, row_, shift); return;
    case Qt::Key_Right: moveTo(col_ + 1, row_, shift); return;
    case Qt::Key_PageUp: moveTo(col_, row_ - page, shift); return;
    case Qt::Key_PageDown: moveTo(col_, row_ + page, shift); return;
    case Qt::Key_Home:
        if (ctrl)
            moveTo(col_, fixedRows_, shift);
        else
            moveTo(fixedCols_, row_, shift);
        return;
    case Qt::Key_End:
        if (ctrl)
            moveTo(col_, rowCount() - 1, shift);
        else
            moveTo(colCount() - 1, row_, shift);
        return;
    case Qt::Key_F2:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (options_ & Editing)
            startEditing(cellText(col_, row_), false);
        return;
    default:
        break;
    }
    const QString text = event->text();
    // Control combinations are left for shortcuts, and keys such as Tab or Backspace fail
    // isPrint(). The typed character becomes the editor's whole text; the store keeps the old text
    // until the edit is finished.
    if ((options_ & Editing) && !ctrl && !text.isEmpty() && text.at(0).isPrint()) {
        startEditing(text, false);
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

// The current cell looks different with and without the focus.
void StringGrid::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void StringGrid::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

}  // namespace kit
