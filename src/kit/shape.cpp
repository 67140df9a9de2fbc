/*
 * Paints a filled, outlined rounded rectangle over the whole widget, repainting when its colours
 * or corner diameter change.
 */
#include "kit/shape.h"

#include <QPainter>

namespace kit {

RoundedShape::RoundedShape(QWidget* parent) : QWidget(parent) {}

void RoundedShape::setColors(const QColor& fill, const QColor& outline)
{
    fill_ = fill;
    outline_ = outline;
    update();
}

void RoundedShape::setCornerEllipse(int diameter)
{
    diameter_ = diameter;
    update();
}

void RoundedShape::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(outline_, 1));
    p.setBrush(fill_);
    const qreal radius = diameter_ / 2.0;
    // One less than the widget's size, so the one-pixel outline's right and bottom edges are not
    // clipped.
    p.drawRoundedRect(QRectF(0, 0, width() - 1, height() - 1), radius, radius);
}

}  // namespace kit
