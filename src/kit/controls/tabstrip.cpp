/*
 * Lays captions out side by side, paints them and turns a left press into a new selected index.
 * Painting and hit testing both go through tabRect(), so a press lands on the tab drawn there.
 * Caption fonts and widths are cached and filled on demand: emptying widths_ is what marks the
 * cache stale, and the next tabRect() with a valid index refills it.
 */
#include "kit/controls/tabstrip.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include "kit/controls/accessible.h"
#include "kit/window/colors.h"
#include "kit/text/fonts.h"

namespace kit {

namespace {
constexpr int kStart = 2;
constexpr int kMargin = 5;
const QColor kStripFill(20, 20, 20);  // black raised by 19 of 240 luminance steps
const QColor kSelectedFill(0, 128, 0);
const QColor kSelectedInnerEdge(0, 80, 0);
}  // namespace

TabStrip::TabStrip(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setFont(DefaultFont());
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TabStrip::setTabs(const QStringList& captions)
{
    tabs_ = captions;
    widths_.clear();
    // An index that still fits is kept: from index 2, four new captions keep 2, two give 0, none
    // give -1. No clicked() is emitted here.
    if (index_ >= tabs_.size())
        index_ = tabs_.isEmpty() ? -1 : 0;
    update();
}

void TabStrip::setTabIndex(int index)
{
    if (index == index_ || index < -1 || index >= tabs_.size())
        return;
    index_ = index;
    emit clicked();
    update();
    AnnounceSoon(this, QAccessible::Selection);
}

void TabStrip::measure() const
{
    // Only the counts are compared, so whoever changes captions or font must clear widths_, or old
    // widths stay in use.
    if (widths_.size() == tabs_.size())
        return;
    fonts_.clear();
    widths_.clear();
    for (const QString& caption : tabs_) {
        fonts_.append(TextFont(font(), caption));
        widths_.append(QFontMetrics(fonts_.back()).horizontalAdvance(caption));
    }
}

void TabStrip::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        widths_.clear();
        update();
    }
    QWidget::changeEvent(event);
}

QRect TabStrip::tabRect(int i) const
{
    if (i < 0 || i >= tabs_.size())
        return {};
    measure();
    // With caption widths 30 and 40, tab 0 starts at 2 and is 40 wide; tab 1 starts at 42 and is
    // 50 wide.
    int x = kStart;
    for (int k = 0; k < i; ++k)
        x += widths_[k] + 2 * kMargin;
    return QRect(x, 0, widths_[i] + 2 * kMargin, height());
}

int TabStrip::tabAt(const QPoint& pos) const
{
    for (int i = 0; i < tabs_.size(); ++i)
        if (tabRect(i).contains(pos))
            return i;
    return -1;
}

void TabStrip::press(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int hit = tabAt(event->position().toPoint());
    if (hit >= 0)
        setTabIndex(hit);
}

void TabStrip::mousePressEvent(QMouseEvent* event) { press(event); }

// The second press of a double click arrives as this event; it selects the tab
// it lands on like any press, which for the same tab is no change.
void TabStrip::mouseDoubleClickEvent(QMouseEvent* event) { press(event); }

void TabStrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // WA_OpaquePaintEvent stops Qt from erasing the background, so the whole strip must be filled
    // here.
    p.fillRect(rect(), kStripFill);
    const QColor frame = SystemColor(6);
    const QColor shadow = SystemColor(16);
    for (int i = 0; i < tabs_.size(); ++i) {
        // This call also fills fonts_ through measure(), so it must come before fonts_[i] is read
        // below.
        const QRect r = tabRect(i);
        if (i == index_) {
            p.fillRect(r, kSelectedFill);
            // Outline on the left, top and right: the tab is open towards the pages below.
            p.setPen(frame);
            p.drawLine(r.left(), r.bottom(), r.left(), r.top());
            p.drawLine(r.left(), r.top(), r.right(), r.top());
            p.drawLine(r.right(), r.top(), r.right(), r.bottom());
            p.setPen(kSelectedInnerEdge);
            p.drawLine(r.left() + 1, r.top() + 1, r.left() + 1, r.bottom());
        } else if (i + 1 != index_) {
            // The tab just left of the selected one gets no separator, since the selected tab's
            // outline already divides them.
            p.setPen(shadow);
            p.drawLine(r.right(), r.top() + 3, r.right(), r.bottom() - 3);
        }
        p.setPen(Qt::white);
        p.setFont(fonts_[i]);
        p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, tabs_[i]);
    }
}

}  // namespace kit
