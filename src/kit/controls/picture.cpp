/*
 * Paints one image and turns a left press and release on the widget into clicked(), with pressed_
 * carrying the press from one handler to the other.
 */
#include "kit/controls/picture.h"

#include <QMouseEvent>
#include <QPainter>

namespace kit {

Picture::Picture(QWidget* parent) : QWidget(parent) {}

void Picture::setImage(const QImage& image)
{
    image_ = image;
    update();
}

void Picture::setStretch(bool on)
{
    stretch_ = on;
    update();
}

void Picture::paintEvent(QPaintEvent*)
{
    if (image_.isNull())
        return;
    QPainter p(this);
    if (stretch_)
        p.drawImage(rect(), image_);
    else
        p.drawImage(0, 0, image_);
}

void Picture::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton;
}

void Picture::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    // Cleared before the signal, so a slot that runs from it finds the press finished.
    pressed_ = false;
    if (click)
        emit clicked();
}

}  // namespace kit
