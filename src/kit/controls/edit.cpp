#include "kit/controls/edit.h"

#include <QPainter>

#include "kit/controls/accessible.h"
#include "kit/window/colors.h"
#include "kit/text/fonts.h"

namespace kit {

void DrawSunkenEdge(QPainter& p, const QRect& r)
{
    // Shadow over dark shadow on the top and left, light over face on the bottom and right.
    p.setPen(SystemColor(16));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    // Drawn after the shadow lines, so the bottom-left and top-right corner pixels that both pairs
    // share end up in this colour.
    p.setPen(SystemColor(20));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    p.setPen(SystemColor(21));
    p.drawLine(r.left() + 1, r.top() + 1, r.right() - 1, r.top() + 1);
    p.drawLine(r.left() + 1, r.top() + 1, r.left() + 1, r.bottom() - 1);
    p.setPen(SystemColor(15));
    p.drawLine(r.left() + 1, r.bottom() - 1, r.right() - 1, r.bottom() - 1);
    p.drawLine(r.right() - 1, r.top() + 1, r.right() - 1, r.bottom() - 1);
}

Edit::Edit(QWidget* parent) : QLineEdit(parent)
{
    setFont(DefaultFont());
    setFrame(false);
    // border_ already starts as Sunken, but the matching text margins are set by this call.
    setBorder(Border::Sunken);
}

void SetBoxColors(QWidget& box, const QColor& background, const QColor& text)
{
    QPalette pal = box.palette();
    // The disabled group is left out, so a disabled box keeps the colours it had.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Base, background);
        pal.setColor(group, QPalette::Text, text);
    }
    box.setPalette(pal);
}

void Edit::setColors(const QColor& background, const QColor& text) { SetBoxColors(*this, background, text); }

void Edit::setBorder(Border border)
{
    border_ = border;
    // The margin equals the border's thickness, with one more pixel on the left: Sunken gives 3,
    // 2, 2, 2 and None still gives 1 on the left.
    const int m = border == Border::None ? 0 : border == Border::Flat ? 1 : 2;
    setTextMargins(m + 1, m, m, m);
    update();
}

void Edit::focusInEvent(QFocusEvent* event)
{
    // The box selects its text or moves its caret here, before Qt says it
    // has the focus: assistive technology is to hear of the focus first.
    HoldCaretUntilFocus(this);
    QLineEdit::focusInEvent(event);
}

void Edit::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    if (border_ == Border::None)
        return;
    QPainter p(this);
    const QRect r = rect().adjusted(0, 0, -1, -1);
    if (border_ == Border::Flat) {
        p.setPen(SystemColor(6));
        // With a 1-pixel pen drawRect covers one pixel more than the rectangle's width and height,
        // hence the shrunken r.
        p.drawRect(r);
        return;
    }
    DrawSunkenEdge(p, r);
}

}  // namespace kit
