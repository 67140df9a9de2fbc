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
    paint(p, size(), diameter_, devicePixelRatioF(), fill_, outline_);
}

void RoundedShape::paint(QPainter& p, QSize size, int diameter, qreal ratio, const QColor& fill,
                         const QColor& outline)
{
    p.setRenderHint(QPainter::Antialiasing, false);
    const qreal radius = diameter / 2.0;
    if (ratio == 1.0) {
        p.setPen(QPen(outline, 1));
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(0, 0, size.width() - 1, size.height() - 1), radius, radius);
        return;
    }
    // On a scaled screen the shape is laid out in device pixels, so that it
    // covers the widget to its last device pixel column and row: a 1-pixel pen
    // scaled to 1.5 or 2 would straddle the edge and leave the last one bare.
    p.scale(1 / ratio, 1 / ratio);
    const QRectF outer(0, 0, std::round(size.width() * ratio), std::round(size.height() * ratio));
    const qreal pen = std::max<qreal>(1, std::round(ratio));
    p.setPen(Qt::NoPen);
    p.setBrush(outline);
    p.drawRoundedRect(outer, radius * ratio, radius * ratio);
    p.setBrush(fill);
    p.drawRoundedRect(outer.adjusted(pen, pen, -pen, -pen), radius * ratio - pen, radius * ratio - pen);
}

OpacityMap RoundedShapeOpacity(QSize size, int diameter, qreal ratio)
{
    QImage coverage((QSizeF(size) * ratio).toSize(), QImage::Format_Alpha8);
    coverage.fill(0);
    coverage.setDevicePixelRatio(ratio);
    {
        QPainter p(&coverage);
        RoundedShape::paint(p, size, diameter, ratio, Qt::black, Qt::black);
    }
    return OpacityOfCoverage(std::move(coverage), ratio);
}

}  // namespace kit
