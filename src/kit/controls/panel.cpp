#include "kit/controls/panel.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QPainter>

#include "kit/window/colors.h"
#include "kit/text/fonts.h"

namespace kit {

Panel::Panel(QWidget* parent, const QString& caption) : QWidget(parent), caption_(caption)
{
    setFont(DefaultFont());
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void Panel::setCaption(const QString& caption)
{
    caption_ = caption;
    update();
}

void Panel::setColorValue(std::int32_t value)
{
    color_ = value;
    update();
}

void Panel::setFontColorValue(std::int32_t value)
{
    fontColor_ = value;
    update();
}

void Panel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), ColorFromValue(color_));
    const QRect r = rect().adjusted(0, 0, -1, -1);
    p.setPen(SystemColor(20));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(SystemColor(16));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    // No antialiasing: every pixel of a letter is exactly the text colour, so a
    // text in the window's key colour turns see-through letter for letter.
    QFont f = font();
    f.setStyleStrategy(QFont::NoAntialias);
    p.setFont(f);
    p.setPen(ColorFromValue(fontColor_));
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, caption_);
    if (NeedsSecondStroke(f))
        p.drawText(rect().translated(1, 0), Qt::AlignCenter | Qt::TextSingleLine, caption_);
}

}  // namespace kit
