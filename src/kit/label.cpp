#include "kit/label.h"

#include <QPainter>

#include "kit/fonts.h"

namespace kit {

Label::Label(QWidget* parent, const QString& text) : QWidget(parent), text_(text)
{
    QWidget::setFont(DefaultFont());
    adjust();
}

void Label::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    adjust();
    update();
}

void Label::setTextColor(const QColor& color)
{
    color_ = color;
    update();
}

void Label::setBackground(const QColor& color)
{
    background_ = color;
    update();
}

void Label::setAutoSize(bool on)
{
    autoSize_ = on;
    adjust();
}

void Label::setWordWrap(bool on)
{
    wordWrap_ = on;
    update();
}

void Label::setFont(const QFont& font)
{
    QWidget::setFont(font);
    adjust();
}

void Label::adjust()
{
    if (!autoSize_)
        return;
    resize(fontMetrics().horizontalAdvance(text_), ClassicLineMetrics(font()).height());
}

void Label::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (background_.isValid())
        p.fillRect(rect(), background_);
    p.setPen(color_);
    if (wordWrap_) {
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text_);
    } else {
        const int baseline = ClassicLineMetrics(font()).ascent;
        p.drawText(0, baseline, text_);
        if (NeedsSecondStroke(font()))
            p.drawText(1, baseline, text_);
    }
}

}  // namespace kit
