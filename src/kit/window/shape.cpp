#include "kit/window/shape.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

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
    const qreal dpr = devicePixelRatioF();
    const qreal radius = diameter_ / 2.0;
    if (dpr == 1.0) {
        p.setPen(QPen(outline_, 1));
        p.setBrush(fill_);
        p.drawRoundedRect(QRectF(0, 0, width() - 1, height() - 1), radius, radius);
        return;
    }
    // On a scaled screen the shape is laid out in device pixels, so that it
    // covers the widget to its last device pixel column and row: a 1-pixel pen
    // scaled to 1.5 or 2 would straddle the edge and leave the last one bare.
    p.scale(1 / dpr, 1 / dpr);
    const QRectF outer(0, 0, std::round(width() * dpr), std::round(height() * dpr));
    const qreal pen = std::max<qreal>(1, std::round(dpr));
    p.setPen(Qt::NoPen);
    p.setBrush(outline_);
    p.drawRoundedRect(outer, radius * dpr, radius * dpr);
    p.setBrush(fill_);
    p.drawRoundedRect(outer.adjusted(pen, pen, -pen, -pen), radius * dpr - pen, radius * dpr - pen);
}

}  // namespace kit
