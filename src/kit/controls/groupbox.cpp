#include "kit/controls/groupbox.h"

#include <QPainter>

#include "kit/window/colors.h"
#include "kit/text/fonts.h"

namespace kit {

GroupBox::GroupBox(QWidget* parent, const QString& caption) : QWidget(parent), caption_(caption)
{
    setFont(DefaultFont());
}

void GroupBox::setCaption(const QString& caption)
{
    caption_ = caption;
    update();
}

void GroupBox::setTextColor(const QColor& color)
{
    textColor_ = color;
    update();
}

void GroupBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QFontMetrics fm = fontMetrics();
    const int lineY = fm.height() / 2;
    const QRect frame(0, lineY, width() - 1, height() - 1 - lineY);
    const QRect text(8, 0, fm.horizontalAdvance(caption_), fm.height());
    // The caption's box is left out of the top line instead of painted over it,
    // so the box stays transparent.
    p.setClipRegion(QRegion(rect()).subtracted(caption_.isEmpty() ? QRegion() : QRegion(text.adjusted(-1, 0, 1, 0))));
    p.setPen(SystemColor(6));
    p.drawRect(frame);
    p.setClipping(false);
    p.setPen(textColor_);
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption_);
}

}  // namespace kit
