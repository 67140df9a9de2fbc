/*
 * Gives a page its default font and a black background that can be changed later.
 */
#include "ui/page.h"

#include "kit/text/fonts.h"

namespace ui {

Page::Page(QWidget* parent) : QWidget(parent)
{
    // Without this, Qt leaves a child widget's Window colour unpainted.
    setAutoFillBackground(true);
    setFont(kit::DefaultFont());
    setColor(Qt::black);
}

void Page::setColor(const QColor& color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
}

}  // namespace ui
