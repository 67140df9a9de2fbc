/*
 * Draws a row of button-like tabs and keeps one child widget per tab, showing the one at current_.
 * sheets_ and captions_ run in parallel, one entry each per addSheet, so an index means the same
 * tab in both. A mouse press goes through tabAt, which asks tabRect for each tab, to
 * setCurrentIndex; painting uses the same tabRect, so the drawn buttons and the clickable areas
 * agree. Sheet positions come from sheetRect on adding and on resizing.
 */
#include "kit/controls/sheetcontrol.h"

#include <QMouseEvent>
#include <QPainter>

#include "kit/controls/accessible.h"
#include "kit/window/colors.h"
#include "kit/text/fonts.h"

namespace kit {

namespace {
constexpr int kTabTop = 2;
constexpr int kTabHeight = 22;
constexpr int kTabGap = 3;      // between two buttons
constexpr int kTabMargin = 8;   // each side of a caption
constexpr int kSheetTop = kTabTop + kTabHeight + 4;
constexpr int kSheetInset = 4;

// The classic two-pixel button edge, raised or pressed in.
void DrawButtonEdge(QPainter& p, const QRect& r, bool down)
{
    // Pressing in swaps the two colours within each ring: 20 with 21 outside, 22 with 16 inside.
    const QColor outerLight = down ? SystemColor(21) : SystemColor(20);
    const QColor outerDark = down ? SystemColor(20) : SystemColor(21);
    const QColor innerLight = down ? SystemColor(16) : SystemColor(22);
    const QColor innerDark = down ? SystemColor(22) : SystemColor(16);
    auto frame = [&](const QRect& f, const QColor& light, const QColor& dark) {
        p.setPen(light);
        p.drawLine(f.topLeft(), f.topRight());
        p.drawLine(f.topLeft(), f.bottomLeft());
        // Drawn second, so dark covers the bottom-left and top-right corners that both pairs of
        // lines touch.
        p.setPen(dark);
        p.drawLine(f.bottomLeft(), f.bottomRight());
        p.drawLine(f.topRight(), f.bottomRight());
    };
    frame(r, outerLight, outerDark);
    frame(r.adjusted(1, 1, -1, -1), innerLight, innerDark);
}
}  // namespace

SheetControl::SheetControl(QWidget* parent) : QWidget(parent)
{
    setFont(DefaultFont());
    setFocusPolicy(Qt::NoFocus);
}

QWidget* SheetControl::addSheet(const QString& caption)
{
    auto* sheet = new QWidget(this);
    sheet->setGeometry(sheetRect());
    sheets_.append(sheet);
    captions_.append(caption);
    // The first sheet becomes current here without currentChanged being emitted.
    if (current_ < 0)
        current_ = 0;
    sheet->setVisible(sheets_.size() - 1 == current_);
    update();
    return sheet;
}

QWidget* SheetControl::sheet(int i) const { return i >= 0 && i < count() ? sheets_[i] : nullptr; }

QString SheetControl::caption(int i) const { return i >= 0 && i < count() ? captions_[i] : QString(); }

void SheetControl::setCurrentIndex(int i)
{
    if (i < 0 || i >= count() || i == current_)
        return;
    // Show the new sheet before hiding the old, so the focus never falls out of the control.
    sheets_[i]->show();
    if (current_ >= 0)
        sheets_[current_]->hide();
    // Set before the signal, so a slot that asks currentIndex() gets the new sheet.
    current_ = i;
    update();
    emit currentChanged(i);
    AnnounceSoon(this, QAccessible::Selection);
}

// Adds up the tabs before this one. Captions 30 and 40 pixels wide put tab 0 at x 2 with width 46,
// and tab 1 at 2 + 46 + 3 = 51 with width 56.
QRect SheetControl::tabRect(int i) const
{
    if (i < 0 || i >= count())
        return {};
    const QFontMetrics fm = fontMetrics();
    int x = 2;
    for (int k = 0; k < i; ++k)
        x += fm.horizontalAdvance(captions_[k]) + 2 * kTabMargin + kTabGap;
    return QRect(x, kTabTop, fm.horizontalAdvance(captions_[i]) + 2 * kTabMargin, kTabHeight);
}

int SheetControl::tabAt(const QPoint& pos) const
{
    for (int i = 0; i < count(); ++i)
        if (tabRect(i).contains(pos))
            return i;
    return -1;
}

QRect SheetControl::sheetRect() const
{
    // A control of 200 x 100 gives a sheet at (4, 28), 192 wide and 68 high.
    return QRect(kSheetInset, kSheetTop, width() - 2 * kSheetInset, height() - kSheetTop - kSheetInset);
}

void SheetControl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int hit = tabAt(event->position().toPoint());
    if (hit >= 0)
        setCurrentIndex(hit);
}

void SheetControl::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void SheetControl::resizeEvent(QResizeEvent*)
{
    // Hidden sheets are resized too, so setCurrentIndex only has to show them.
    for (QWidget* sheet : sheets_)
        sheet->setGeometry(sheetRect());
}

void SheetControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    for (int i = 0; i < count(); ++i) {
        const QRect r = tabRect(i);
        const bool down = i == current_;
        p.fillRect(r, SystemColor(15));
        DrawButtonEdge(p, r.adjusted(0, 0, -1, -1), down);
        p.setPen(SystemColor(18));
        p.drawText(r.translated(down ? 1 : 0, down ? 1 : 0), Qt::AlignCenter | Qt::TextSingleLine, captions_[i]);
    }
}

}  // namespace kit
